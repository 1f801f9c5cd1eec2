/*
 * Gets an alignment past content that does not match by looking for cuts of NEW in an index of
 * OLD's cuts. The first call builds the index from OLD's current offset on, and later calls reuse
 * it. Each call cuts NEW from its current offset and tries the cuts in turn, until the bytes
 * around one confirm it and give a hunk or the limits of an exact stretch. If none is confirmed,
 * the rest of both files becomes one hunk.
 */
#include "diff/align_jump.h"

#include "diff/align_compare.h"
#include "diff/align_work.h"

namespace tavlorn {
namespace alignment {

namespace {

using Work = Aligner::Work;

bool buildIndex(Aligner& aligner) {
  Work& work = *aligner.work;
  std::uint64_t size = aligner.before->size;
  work.indexed = true;
  if (!makeChunkIndex(work.index, size - aligner.oldAt)) {
    aligner.failed = aligner.noMemory = true;
    return false;
  }
  // One chunker runs through all the blocks, so that a block's edge neither makes nor hides a cut.
  Chunker chunker;
  for (std::uint64_t at = aligner.oldAt; at < size;) {
    std::size_t n = static_cast<std::size_t>(least(size - at, blockBytes));
    const unsigned char* bytes = see(aligner, work.oldProbe, at, n, 0);
    if (bytes == nullptr) return false;
    for (std::size_t i = 0; i < n;) {
      std::size_t used = 0;
      bool cut = nextCut(chunker, work.index.params, bytes + i, n - i, used);
      i += used;
      // i is already past the cut's last byte: with at 4096 and i now 100, the cut is recorded at
      // 4196.
      if (cut) addCut(work.index, chunker.hash, at + i);
    }
    at += n;
  }
  return true;
}

// A cut of NEW whose content ends at newCut: whether OLD has the same
// content ahead, confirmed, and then the hunk up to it, or the short
// stretch up to it to be aligned exactly.
Jump tryCut(Aligner& aligner, std::uint64_t hash, std::uint64_t newCut,
            Hunk& hunk) {
  Work& work = *aligner.work;
  const std::uint64_t oldSize = aligner.before->size;
  const std::uint64_t newSize = aligner.after->size;
  std::uint64_t found[bucketSlots];
  std::size_t count = findCuts(work.index, hash, found);
  // Those ahead of OLD's offset, nearest to the current diagonal first.
  const std::int64_t diagonal = static_cast<std::int64_t>(aligner.oldAt) -
                                static_cast<std::int64_t>(aligner.newAt);
  std::uint64_t distance[bucketSlots];
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (found[i] < aligner.oldAt) continue;
    std::int64_t d = static_cast<std::int64_t>(found[i]) -
                     static_cast<std::int64_t>(newCut) - diagonal;
    std::uint64_t far = static_cast<std::uint64_t>(d < 0 ? -d : d);
    std::size_t j = kept++;
    for (; j > 0 && distance[j - 1] > far; --j) {
      distance[j] = distance[j - 1];
      found[j] = found[j - 1];
    }
    distance[j] = far;
    found[j] = found[i];
  }
  for (std::size_t i = 0; i < kept; ++i) {
    const std::uint64_t oldCut = found[i];
    // Stops the match at the current offsets, so that oldEnd and newEnd cannot fall below them.
    std::uint64_t backRoom =
        least(oldCut - aligner.oldAt, newCut - aligner.newAt);
    std::uint64_t back =
        matchBackward(aligner, work.oldProbe, work.newProbe, oldCut, newCut,
                      least(backRoom, confirmBytes));
    std::uint64_t forwardRoom = least(oldSize - oldCut, newSize - newCut);
    std::uint64_t forward =
        matchForward(aligner, work.oldProbe, work.newProbe, oldCut, newCut,
                     least(forwardRoom, confirmBytes));
    if (aligner.failed) return Jump::none;
    // The more of OLD a jump gives up, the more matching bytes it needs: skipping 100 *
    // skipPerMatch bytes asks for 100, held between minMatch and confirmBytes.
    std::uint64_t skip = oldCut - back - aligner.oldAt;
    std::uint64_t need = skip / skipPerMatch;
    if (need < minMatch) need = minMatch;
    if (need > confirmBytes) need = confirmBytes;
    // Close to the end of both files too few bytes may be left to meet need, so a match that runs
    // to both ends counts at any length.
    bool toBothEnds = forward == forwardRoom && oldCut + forward == oldSize &&
                      newCut + forward == newSize;
    if (back + forward < need && !toBothEnds) continue;
    // The first look back stopped at its cap, not at a difference; going on finds where the equal
    // content starts, which is where the hunk must end.
    if (back == confirmBytes && backRoom > back) {
      back += matchBackward(aligner, work.oldProbe, work.newProbe,
                            oldCut - back, newCut - back, backRoom - back);
      if (aligner.failed) return Jump::none;
    }
    std::uint64_t oldEnd = oldCut - back, newEnd = newCut - back;
    // An empty hunk would leave both offsets where they are, without progress.
    if (oldEnd == aligner.oldAt && newEnd == aligner.newAt) continue;
    // For a stretch the offsets stay and hunk is not filled; only the limits are set.
    if (oldEnd - aligner.oldAt <= exactStretch &&
        newEnd - aligner.newAt <= exactStretch) {
      work.inStretch = true;
      work.oldLimit = oldEnd;
      work.newLimit = newEnd;
      return Jump::stretch;
    }
    hunk = {aligner.oldAt, oldEnd - aligner.oldAt, aligner.newAt,
            newEnd - aligner.newAt};
    aligner.oldAt = oldEnd;
    aligner.newAt = newEnd;
    return Jump::hunk;
  }
  return Jump::none;
}

}  // namespace

// Cut by cut of NEW.
Jump jumpAhead(Aligner& aligner, Hunk& hunk) {
  Work& work = *aligner.work;
  if (!work.indexed && !buildIndex(aligner)) return Jump::none;
  const std::uint64_t newSize = aligner.after->size;
  Chunker chunker;
  for (std::uint64_t at = aligner.newAt; at < newSize;) {
    std::size_t n = static_cast<std::size_t>(least(newSize - at, blockBytes));
    const unsigned char* bytes = see(aligner, work.newFollow, at, n, 0);
    if (bytes == nullptr) return Jump::none;
    for (std::size_t i = 0; i < n;) {
      std::size_t used = 0;
      bool cut = nextCut(chunker, work.index.params, bytes + i, n - i, used);
      i += used;
      if (!cut) break;
      Jump jump = tryCut(aligner, chunker.hash, at + i, hunk);
      // tryCut returns none for an unconfirmed cut and for a failure alike; failed tells them
      // apart.
      if (jump != Jump::none || aligner.failed) return jump;
    }
    at += n;
  }
  hunk = {aligner.oldAt, aligner.before->size - aligner.oldAt, aligner.newAt,
          newSize - aligner.newAt};
  aligner.oldAt = aligner.before->size;
  aligner.newAt = newSize;
  return Jump::hunk;
}

}  // namespace alignment
}  // namespace tavlorn
