#include "diff/align/align_jump.h"

#include <cstring>

#include "diff/align/align_compare.h"
#include "diff/align/align_work.h"

namespace tavlorn {
namespace alignment {

namespace {

using Work = Aligner::Work;

// Cuts `bytes` bytes of the window's file from `from` on with the chunker,
// handing each cut to record (its hash and where its content ends) until
// record says to stop (returns false); false when a read failed. Tells
// progress (when not null) how far it got.
template <typename Record>
bool cutBytes(Aligner& aligner, FileWindow& window, Chunker& chunker,
              std::uint64_t from, std::uint64_t bytes, Record record,
              Progress* progress = nullptr) {
  Work& work = *aligner.work;
  const std::uint64_t end = from + bytes;
  for (std::uint64_t at = from; at < end;) {
    std::size_t n = static_cast<std::size_t>(least(end - at, blockBytes));
    const unsigned char* data = see(aligner, window, at, n, 0);
    if (data == nullptr) return false;
    reportProgress(progress, at);
    for (std::size_t i = 0; i < n;) {
      std::size_t used = 0;
      bool cut = nextCut(chunker, work.index.params, data + i, n - i, used);
      i += used;
      if (cut && !record(chunker.hash, at + i)) return true;
    }
    at += n;
  }
  return true;
}

bool buildIndex(Aligner& aligner) {
  Work& work = *aligner.work;
  std::uint64_t size = aligner.oldFile->size;
  work.indexed = true;
  if (!makeChunkIndex(work.index, size - aligner.oldAt)) {
    markNoMemory(aligner);
    return false;
  }
  ChunkIndex& index = work.index;
  Chunker chunker;
  work.renewedTo = size;  // nothing to renew until the index is crowded
  progressPhase(aligner.progress, "indexing OLD", size);
  bool ok = cutBytes(
      aligner, work.oldProbe, chunker, aligner.oldAt, size - aligner.oldAt,
      [&index](std::uint64_t hash, std::uint64_t offset) {
        addCut(index, hash, offset);
        return true;
      },
      aligner.progress);
  progressPhase(aligner.progress, "comparing", aligner.newFile->size);
  return ok;
}

// Keeps a renewed cut to offer again, dropping the oldest when full.
void keepRenewed(Work& work, std::uint64_t hash, std::uint64_t offset) {
  if (work.renewedCount == renewedRoom) {
    std::size_t kept = work.renewedCount - work.renewedHead;
    if (kept == renewedRoom) kept = renewedRoom - 1;
    std::memmove(work.renewed, work.renewed + (work.renewedCount - kept),
                 kept * sizeof(RenewedCut));
    work.renewedHead = 0;
    work.renewedCount = kept;
  }
  work.renewed[work.renewedCount++] = {hash, offset};
}

// Where content repeats, the index keeps a few of its cuts, the first it
// met: once the alignment has passed them, the cuts of OLD just ahead of
// its offset take their place, so that repeated content is found where it
// is nearest. A stretch of OLD is cut again from the offset once it has
// gone half the stretch past where the last began, so that each byte of
// OLD is cut at most twice more for it; between, the stretch's cuts not
// passed yet are offered again, as the offset may have passed those that
// took the places since.
bool renewAhead(Aligner& aligner) {
  Work& work = *aligner.work;
  if (!work.index.crowded) return true;
  const std::uint64_t size = aligner.oldFile->size;
  const std::uint64_t stretch =
      renewChunks * std::uint64_t{work.index.params.maxChunk};
  const std::uint64_t at = aligner.oldAt;
  ChunkIndex& index = work.index;
  if (work.renewedTo >= size || at < work.renewedFrom ||
      at - work.renewedFrom >= stretch / 2 || work.renewedTo < at) {
    work.renewer = Chunker{};
    work.renewedFrom = work.renewedTo = at;
    work.renewedHead = work.renewedCount = 0;
  }
  for (std::size_t i = work.renewedHead; i < work.renewedCount; ++i) {
    const RenewedCut& cut = work.renewed[i];
    if (cut.offset < at) {
      work.renewedHead = i + 1;
      continue;
    }
    renewCut(index, cut.hash, cut.offset, at);
  }
  std::uint64_t end = least(at + stretch, size);
  if (end <= work.renewedTo) return true;
  bool ok =
      cutBytes(aligner, work.oldProbe, work.renewer, work.renewedTo,
               end - work.renewedTo,
               [&index, &work, at](std::uint64_t hash, std::uint64_t offset) {
                 renewCut(index, hash, offset, at);
                 keepRenewed(work, hash, offset);
                 return true;
               });
  work.renewedTo = end;
  return ok;
}

// How many bytes agree on the diagonal from oldAt and newAt, where those
// are bytes that differ, counting on past each stretch of at most
// changedInPlace differing bytes, up to `want` (or the end of a file, or a
// stretch that differs for longer, or maxPieces pieces).
constexpr std::uint64_t changedInPlace = 8;
constexpr int maxPieces = 16;

std::uint64_t agreesPastChanges(Aligner& aligner, std::uint64_t oldAt,
                                std::uint64_t newAt, std::uint64_t want) {
  Work& work = *aligner.work;
  const std::uint64_t oldSize = aligner.oldFile->size;
  const std::uint64_t newSize = aligner.newFile->size;
  std::uint64_t agreed = 0;
  for (int piece = 0; piece < maxPieces && agreed < want; ++piece) {
    // Past the differing bytes: the first of changedInPlace after them
    // that agrees starts the next piece.
    std::uint64_t skip = 1;
    for (; skip <= changedInPlace; ++skip) {
      if (oldAt + skip >= oldSize || newAt + skip >= newSize) return agreed;
      if (matchForward(aligner, work.oldProbe, work.newProbe, oldAt + skip,
                       newAt + skip, 1) == 1)
        break;
    }
    if (skip > changedInPlace || !ok(aligner.status)) return agreed;
    oldAt += skip;
    newAt += skip;
    std::uint64_t room = least(oldSize - oldAt, newSize - newAt);
    std::uint64_t got = matchForward(aligner, work.oldProbe, work.newProbe,
                                     oldAt, newAt, least(room, want - agreed));
    agreed += got;
    oldAt += got;
    newAt += got;
  }
  return agreed;
}

// Where the files agree again after a hunk: its ends, and what it costs
// (OLD's bytes it removes and NEW's it adds).
struct Landing {
  bool found = false;
  std::uint64_t oldEnd = 0, newEnd = 0;
  std::uint64_t cost = 0;
  std::uint64_t agreed = 0;  // how far the files were seen to agree from it
  // The replacement in place the bounded alignment found: a landing that
  // costs as much is taken over it, as that one agrees for a little only.
  bool inPlace = false;
};

std::uint64_t distance(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : b - a;
}

// The most a landing that agrees long may cost to be taken over best: as
// much as best, or, where best is the bounded alignment's replacement in
// place and agrees only briefly, twice that: in content that recurs (as
// padding does) that replacement would come again at each recurrence.
std::uint64_t reach(const Landing& best) {
  return best.inPlace && best.agreed < longAgreement ? 2 * best.cost
                                                     : best.cost;
}

// A cut of NEW whose content ends at newCut: where OLD has the same
// content ahead, confirmed, the landing it gives, kept in best when it
// costs less than best's.
void tryCut(Aligner& aligner, std::uint64_t hash, std::uint64_t newCut,
            Landing& best) {
  Work& work = *aligner.work;
  const std::uint64_t oldSize = aligner.oldFile->size;
  const std::uint64_t newSize = aligner.newFile->size;
  std::uint64_t found[bucketSlots];
  std::size_t count = findCuts(work.index, hash, found);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t oldCut = found[i];
    if (oldCut < aligner.oldAt) continue;
    // On the best landing's diagonal past its start: the same one, or one
    // further on. And a landing costs at least the shift it makes.
    std::uint64_t shift =
        distance(oldCut - aligner.oldAt, newCut - aligner.newAt);
    if (best.found &&
        (shift > reach(best) || (shift == best.cost && !best.inPlace) ||
         (newCut >= best.newEnd &&
          oldCut - best.oldEnd == newCut - best.newEnd)))
      continue;
    std::uint64_t backRoom =
        least(oldCut - aligner.oldAt, newCut - aligner.newAt);
    std::uint64_t back =
        matchBackward(aligner, work.oldProbe, work.newProbe, oldCut, newCut,
                      least(backRoom, confirmBytes));
    std::uint64_t forwardRoom = least(oldSize - oldCut, newSize - newCut);
    std::uint64_t forward =
        matchForward(aligner, work.oldProbe, work.newProbe, oldCut, newCut,
                     least(forwardRoom, confirmBytes));
    if (!ok(aligner.status)) return;
    // A match that shifts the files far against each other must be long:
    // a short one may be content that NEW still has further on.
    std::uint64_t need = shift / shiftPerMatch;
    if (need < minMatch) need = minMatch;
    if (need > confirmBytes) need = confirmBytes;
    bool toBothEnds = forward == forwardRoom && oldCut + forward == oldSize &&
                      newCut + forward == newSize;
    bool confirmed = back + forward >= need || toBothEnds;
    if (!confirmed && back + forward >= minMatch && forward < forwardRoom) {
      // Content edited here and there past the landing still confirms it:
      // what agrees on the diagonal past bytes changed in place counts.
      std::uint64_t more = agreesPastChanges(
          aligner, oldCut + forward, newCut + forward, need - back - forward);
      if (!ok(aligner.status)) return;
      confirmed = back + forward + more >= need;
    }
    if (!confirmed) continue;
    if (back == confirmBytes && backRoom > back) {
      back += matchBackward(aligner, work.oldProbe, work.newProbe,
                            oldCut - back, newCut - back, backRoom - back);
      if (!ok(aligner.status)) return;
    }
    std::uint64_t oldEnd = oldCut - back, newEnd = newCut - back;
    if (oldEnd == aligner.oldAt && newEnd == aligner.newAt) continue;
    std::uint64_t cost = (oldEnd - aligner.oldAt) + (newEnd - aligner.newAt);
    bool agreesLong = back + forward >= longAgreement || toBothEnds;
    if (best.found && (cost > (agreesLong ? reach(best) : best.cost) ||
                       (cost == best.cost && !best.inPlace)))
      continue;
    best = {true, oldEnd, newEnd, cost, back + forward};
  }
}

// The cheapest landing of those NEW's cuts give, looked for until no
// later cut can give one that costs less (a landing found at a cut lies
// at most a chunk or so before it), or to NEW's end.
bool findLanding(Aligner& aligner, Landing& best) {
  Work& work = *aligner.work;
  const std::uint64_t slack = 2 * std::uint64_t{work.index.params.maxChunk};
  Chunker chunker;
  return cutBytes(
             aligner, work.newFollow, chunker, aligner.newAt,
             aligner.newFile->size - aligner.newAt,
             [&](std::uint64_t hash, std::uint64_t newCut) {
               if (best.found && newCut - aligner.newAt > reach(best) + slack)
                 return false;
               tryCut(aligner, hash, newCut, best);
               return ok(aligner.status);
             }) &&
         ok(aligner.status);
}

// The shortest period, up to maxPeriod, of the bytes OLD has from `at` on
// (as far as `span`, up to periodSample of them); 0 when they have none.
constexpr std::size_t maxPeriod = 64;
constexpr std::size_t periodSample = 512;

std::size_t periodAt(Aligner& aligner, std::uint64_t at, std::uint64_t span) {
  std::size_t n = static_cast<std::size_t>(least(span, periodSample));
  if (n < 2 * maxPeriod) return 0;
  const unsigned char* bytes = see(aligner, aligner.work->oldProbe, at, n, 0);
  if (bytes == nullptr) return 0;
  for (std::size_t p = 1; p <= maxPeriod; ++p)
    if (std::memcmp(bytes, bytes + p, n - p) == 0) return p;
  return 0;
}

// The landing with its hunk's end in NEW moved back by whole periods (or,
// with inOld, its end in OLD), as far as the bytes before it continue the
// period, and then the agreement followed back; the same landing when it
// cannot move.
Landing slid(Aligner& aligner, const Landing& from, std::uint64_t period,
             std::uint64_t span, bool inOld) {
  Work& work = *aligner.work;
  Landing moved = from;
  // Content that repeats from the landing on also repeats before it as far
  // as the bytes there match the repeats that follow.
  std::uint64_t room =
      inOld ? from.oldEnd - aligner.oldAt : from.newEnd - aligner.newAt;
  std::uint64_t repeats =
      inOld ? matchBackward(aligner, work.oldProbe, work.newProbe, from.oldEnd,
                            from.newEnd + span, least(room, span))
            : matchBackward(aligner, work.oldProbe, work.newProbe,
                            from.oldEnd + span, from.newEnd, least(room, span));
  std::uint64_t by = repeats / period * period;
  if (by == 0 || !ok(aligner.status)) return from;
  if (inOld) {
    moved.oldEnd -= by;
  } else {
    moved.newEnd -= by;
  }
  std::uint64_t back = matchBackward(
      aligner, work.oldProbe, work.newProbe, moved.oldEnd, moved.newEnd,
      least(moved.oldEnd - aligner.oldAt, moved.newEnd - aligner.newAt));
  moved.oldEnd -= back;
  moved.newEnd -= back;
  moved.cost = (moved.oldEnd - aligner.oldAt) + (moved.newEnd - aligner.newAt);
  return moved;
}

// Where the content repeats with a short period, the cuts tell the shift
// between the files only to a multiple of the distance between two cuts:
// the landing is moved to the nearest shift, by whole periods, that the
// bytes allow. Only while the agreement seen from the landing is all of
// that period, so that the moved landing agrees as far.
void slideInPeriod(Aligner& aligner, Landing& best) {
  std::uint64_t agreed = least(best.agreed, confirmBytes);
  std::size_t period = periodAt(aligner, best.oldEnd, agreed);
  if (period == 0 || !ok(aligner.status)) return;
  Work& work = *aligner.work;
  std::uint64_t span = agreed / period * period;
  // OLD repeats its period over the whole span: it agrees with NEW shifted
  // by a period.
  std::uint64_t repeat =
      matchForward(aligner, work.oldProbe, work.newProbe, best.oldEnd,
                   best.newEnd + period, span - period);
  if (repeat < span - period || !ok(aligner.status)) return;
  const bool sides[] = {false, true};
  for (bool inOld : sides) {
    Landing moved = slid(aligner, best, period, span, inOld);
    if (!ok(aligner.status)) return;
    if (moved.cost < best.cost) best = moved;
  }
}

}  // namespace

// The cheapest way on: a hunk up to where NEW's content continues in OLD.
// A block moved ahead in NEW is then added where NEW has it (and removed
// where OLD has it), rather than all of OLD before it removed; a block
// replaced keeps the offsets after it.
Jump jumpAhead(Aligner& aligner, Hunk& hunk, std::uint64_t inPlace) {
  Work& work = *aligner.work;
  if (!work.indexed && !buildIndex(aligner)) return Jump::none;
  if (!renewAhead(aligner)) return Jump::none;
  Landing best;
  if (inPlace > 0) {
    std::uint64_t from = aligner.oldAt + inPlace, to = aligner.newAt + inPlace;
    std::uint64_t agreed = matchForward(
        aligner, work.oldProbe, work.newProbe, from, to,
        least(longAgreement,
              least(aligner.oldFile->size - from, aligner.newFile->size - to)));
    if (!ok(aligner.status)) return Jump::none;
    best = {true, from, to, 2 * inPlace, agreed, true};
  }
  if (!findLanding(aligner, best)) return Jump::none;
  if (best.found && !best.inPlace) slideInPeriod(aligner, best);
  if (!ok(aligner.status)) return Jump::none;
  if (!best.found) {
    hunk = {aligner.oldAt, aligner.oldFile->size - aligner.oldAt, aligner.newAt,
            aligner.newFile->size - aligner.newAt};
    aligner.oldAt = aligner.oldFile->size;
    aligner.newAt = aligner.newFile->size;
    return Jump::hunk;
  }
  if (best.oldEnd - aligner.oldAt <= exactStretch &&
      best.newEnd - aligner.newAt <= exactStretch) {
    work.inStretch = true;
    work.oldLimit = best.oldEnd;
    work.newLimit = best.newEnd;
    return Jump::stretch;
  }
  hunk = {aligner.oldAt, best.oldEnd - aligner.oldAt, aligner.newAt,
          best.newEnd - aligner.newAt};
  aligner.oldAt = best.oldEnd;
  aligner.newAt = best.newEnd;
  return Jump::hunk;
}

}  // namespace alignment
}  // namespace tavlorn
