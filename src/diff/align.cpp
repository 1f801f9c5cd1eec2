#include "diff/align.h"

#include <cstring>
#include <new>

#include "diff/byte_alignment.h"
#include "diff/chunk_index.h"
#include "diff/file_window.h"

namespace tavlorn {

namespace {

// Equal stretches are compared this much at a time.
constexpr std::size_t blockBytes = std::size_t{1} << 20;
// What a reload keeps before the offset asked for, so that going backwards
// or following two offsets close together reloads rarely.
constexpr std::size_t keepBytes = std::size_t{64} << 10;
constexpr std::size_t windowBytes = blockBytes + 2 * keepBytes;
constexpr std::size_t windowAlignment = 4096;
// Two stretches agree again after an edit where this many bytes are equal.
constexpr std::size_t runBytes = 32;
// How much of each file the alignment after a difference looks at: room
// for maxAlignEdits edits, each followed by fewer than runBytes equal bytes.
constexpr std::size_t alignBytes = 8192;
static_assert(alignBytes >= maxAlignEdits * (runBytes + 1) + runBytes,
              "the alignment must not reach the end of its bytes");
// The first alignment found is taken when the files then agree this long.
constexpr std::uint64_t longAgreement = 4096;
// Matches are followed this much at a time.
constexpr std::size_t raceStep = std::size_t{64} << 10;
// Candidate runs are compared over at most this many bytes each.
constexpr std::uint64_t raceBytes = blockBytes;
// A stretch between two matches found through the index is aligned exactly
// when neither side is longer than this.
constexpr std::uint64_t exactStretch = std::uint64_t{16} << 10;
// A match found through the index is confirmed over at most this many
// bytes each way, and must be at least minMatch long, and longer the more
// of OLD it would skip: skipped bytes / skipPerMatch.
constexpr std::size_t confirmBytes = std::size_t{16} << 10;
constexpr std::size_t minMatch = 64;
constexpr std::uint64_t skipPerMatch = 256;

std::uint64_t least(std::uint64_t a, std::uint64_t b) { return a < b ? a : b; }

}  // namespace

struct Aligner::Work {
  // Following the files, and checking a match found through the index.
  FileWindow oldFollow, newFollow, oldProbe, newProbe;
  WindowFault fault;
  std::int64_t space[alignSpaceCount];
  ChunkIndex index;
  bool indexed = false;
  // The ends the files are followed to: their sizes, or the ends of a short
  // stretch between two matches while it is aligned exactly.
  std::uint64_t oldLimit = 0, newLimit = 0;
  bool inStretch = false;
  // Where the files are known to agree up to, from the current offsets on,
  // when that has been followed already.
  std::uint64_t agreedOld = 0, agreedNew = 0;
  // A hunk found but not yet given, in case the next one touches it.
  bool holding = false;
  Hunk held;
  bool done = false;
};

namespace {

using Work = Aligner::Work;

const unsigned char* see(Aligner& aligner, FileWindow& window, std::uint64_t at,
                         std::size_t n, std::size_t keep) {
  Work& work = *aligner.work;
  const unsigned char* bytes = viewBytes(window, at, n, keep, work.fault);
  if (bytes == nullptr) {
    aligner.failed = true;
    aligner.failedFile = work.fault.file;
    aligner.error = work.fault.error;
  }
  return bytes;
}

// The first offset where two blocks that differ do.
std::size_t firstDifference(const unsigned char* a, const unsigned char* b,
                            std::size_t n) {
  std::size_t i = 0;
  while (n - i >= 4096 && std::memcmp(a + i, b + i, 4096) == 0) i += 4096;
  while (n - i >= 8 && std::memcmp(a + i, b + i, 8) == 0) i += 8;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// How many bytes from oldAt and newAt on are equal, up to most.
std::uint64_t matchForward(Aligner& aligner, FileWindow& oldWindow,
                           FileWindow& newWindow, std::uint64_t oldAt,
                           std::uint64_t newAt, std::uint64_t most) {
  std::uint64_t matched = 0;
  while (matched < most) {
    std::size_t n = static_cast<std::size_t>(least(most - matched, raceStep));
    const unsigned char* a =
        see(aligner, oldWindow, oldAt + matched, n, keepBytes);
    if (a == nullptr) return matched;
    const unsigned char* b =
        see(aligner, newWindow, newAt + matched, n, keepBytes);
    if (b == nullptr) return matched;
    if (std::memcmp(a, b, n) != 0) return matched + firstDifference(a, b, n);
    matched += n;
  }
  return matched;
}

// How many bytes just before oldEnd and newEnd are equal, up to most.
std::uint64_t matchBackward(Aligner& aligner, FileWindow& oldWindow,
                            FileWindow& newWindow, std::uint64_t oldEnd,
                            std::uint64_t newEnd, std::uint64_t most) {
  std::uint64_t matched = 0;
  while (matched < most) {
    std::size_t n = static_cast<std::size_t>(least(most - matched, 4096));
    const unsigned char* a =
        see(aligner, oldWindow, oldEnd - matched - n, n, keepBytes);
    if (a == nullptr) return matched;
    const unsigned char* b =
        see(aligner, newWindow, newEnd - matched - n, n, keepBytes);
    if (b == nullptr) return matched;
    if (std::memcmp(a, b, n) != 0) {
      std::size_t i = n;
      while (a[i - 1] == b[i - 1]) --i;
      return matched + (n - i);
    }
    matched += n;
  }
  return matched;
}

// Follows the files along the current diagonal up to the first difference
// or a limit.
void follow(Aligner& aligner) {
  Work& work = *aligner.work;
  if (work.agreedOld > aligner.oldAt &&
      work.agreedOld - aligner.oldAt == work.agreedNew - aligner.newAt &&
      work.agreedOld <= work.oldLimit && work.agreedNew <= work.newLimit) {
    aligner.oldAt = work.agreedOld;
    aligner.newAt = work.agreedNew;
  }
  while (aligner.oldAt < work.oldLimit && aligner.newAt < work.newLimit) {
    std::size_t n = static_cast<std::size_t>(least(
        least(work.oldLimit - aligner.oldAt, work.newLimit - aligner.newAt),
        blockBytes));
    std::size_t heldOld = heldFrom(work.oldFollow, aligner.oldAt);
    if (heldOld < n && heldOld < keepBytes) {
      if (see(aligner, work.oldFollow, aligner.oldAt, n, 0) == nullptr) return;
      heldOld = heldFrom(work.oldFollow, aligner.oldAt);
    }
    std::size_t heldNew = heldFrom(work.newFollow, aligner.newAt);
    if (heldNew < n && heldNew < keepBytes) {
      if (see(aligner, work.newFollow, aligner.newAt, n, 0) == nullptr) return;
      heldNew = heldFrom(work.newFollow, aligner.newAt);
    }
    if (heldOld < n) n = heldOld;
    if (heldNew < n) n = heldNew;
    const unsigned char* a =
        work.oldFollow.bytes + (aligner.oldAt - work.oldFollow.start);
    const unsigned char* b =
        work.newFollow.bytes + (aligner.newAt - work.newFollow.start);
    if (std::memcmp(a, b, n) != 0) {
      std::size_t i = firstDifference(a, b, n);
      aligner.oldAt += i;
      aligner.newAt += i;
      return;
    }
    aligner.oldAt += n;
    aligner.newAt += n;
  }
}

// A place where the files agree again after a hunk, and how far.
struct Run {
  std::uint64_t oldLength, newLength;  // the hunk before it
  std::uint64_t oldEnd, newEnd;        // where the agreement ends
};

// Follows a run to its end (the first difference or the limits), or for
// raceBytes: runs that go that far count as equal, so that a race costs at
// most that much per run, even in a file of one repeated byte where every
// shift agrees to the end.
void measure(Aligner& aligner, Run& run) {
  Work& work = *aligner.work;
  std::uint64_t room =
      least(work.oldLimit - run.oldEnd, work.newLimit - run.newEnd);
  std::uint64_t got =
      matchForward(aligner, work.oldProbe, work.newProbe, run.oldEnd,
                   run.newEnd, least(room, raceBytes));
  run.oldEnd += got;
  run.newEnd += got;
}

// How far a run got: its end in NEW, ahead of any other when it reached
// both limits.
std::uint64_t score(const Work& work, const Run& run) {
  bool ends = run.oldEnd == work.oldLimit && run.newEnd == work.newLimit;
  return 2 * run.newEnd + (ends ? 1 : 0);
}

// Whether a run was followed as far as a race follows any.
bool farEnough(const Aligner& aligner, const Run& run) {
  return run.newEnd - (aligner.newAt + run.newLength) >= raceBytes;
}

// Whether run b (the index'th in order of preference) is to be taken over
// run a, both followed: it goes further; or as far, or both as far as a
// race follows, and it starts earlier in NEW, so that its hunk is smaller;
// or it starts there too and is preferred.
bool wins(const Aligner& aligner, const Run& b, std::size_t bIndex,
          const Run& a, std::size_t aIndex) {
  const Work& work = *aligner.work;
  bool bothFar = farEnough(aligner, a) && farEnough(aligner, b);
  if (!bothFar && score(work, b) != score(work, a))
    return score(work, b) > score(work, a);
  if (b.newLength != a.newLength) return b.newLength < a.newLength;
  return bIndex < aIndex;
}

// Of several runs where the files agree again, in order of preference, the
// one to take. Locally a byte changed in a stretch of zeros looks like a
// byte inserted there, and in repeating content many shifts agree for a
// while; only where the runs end tells them apart. The runs are taken in
// order of where they start in NEW. A run that starts where the best so
// far stops agreeing, or after, is not even followed: it lies past a later
// edit, which the best run and an alignment at its end give as a hunk of
// its own, instead of one hunk over all the bytes the best run agrees on.
// So each run followed ends before the winner does (or as far), and the
// winner's is not followed again (see follow).
std::size_t race(Aligner& aligner, Run* runs, std::size_t count) {
  std::size_t order[maxRealignments + 1];
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t j = i;
    for (; j > 0 && runs[order[j - 1]].newLength > runs[i].newLength; --j)
      order[j] = order[j - 1];
    order[j] = i;
  }
  std::size_t best = order[0];
  measure(aligner, runs[best]);
  for (std::size_t i = 1; i < count && !aligner.failed; ++i) {
    const std::size_t next = order[i];
    Run& run = runs[next];
    if (aligner.newAt + run.newLength + runBytes > runs[best].newEnd) break;
    // Past a best run followed as far as a race goes, only one that starts
    // there too and is preferred can win.
    if (farEnough(aligner, runs[best]) &&
        (run.newLength > runs[best].newLength || next > best))
      continue;
    measure(aligner, run);
    if (wins(aligner, run, next, runs[best], best)) best = next;
  }
  return best;
}

// Whether the files agree for long (or to both limits) after a hunk of
// these lengths from the current offsets: then the first alignment found
// is taken without looking further.
bool agreesLong(Aligner& aligner, std::uint64_t oldLength,
                std::uint64_t newLength) {
  Work& work = *aligner.work;
  std::uint64_t oldFrom = aligner.oldAt + oldLength;
  std::uint64_t newFrom = aligner.newAt + newLength;
  std::uint64_t room = least(work.oldLimit - oldFrom, work.newLimit - newFrom);
  std::uint64_t most = least(room, longAgreement);
  std::uint64_t got = matchForward(aligner, work.oldProbe, work.newProbe,
                                   oldFrom, newFrom, most);
  if (got < most) return false;
  return most == longAgreement ||
         (oldFrom + got == work.oldLimit && newFrom + got == work.newLimit);
}

// At a difference: a small edit found exactly, as the hunk up to where the
// files agree again. False when there is none within the alignment's reach.
bool alignHere(Aligner& aligner, Hunk& hunk) {
  Work& work = *aligner.work;
  std::size_t oldCount = static_cast<std::size_t>(
      least(alignBytes, work.oldLimit - aligner.oldAt));
  std::size_t newCount = static_cast<std::size_t>(
      least(alignBytes, work.newLimit - aligner.newAt));
  const unsigned char* a =
      see(aligner, work.oldFollow, aligner.oldAt, oldCount, 0);
  if (a == nullptr) return false;
  const unsigned char* b =
      see(aligner, work.newFollow, aligner.newAt, newCount, 0);
  if (b == nullptr) return false;
  bool oldEnds = aligner.oldAt + oldCount == work.oldLimit;
  bool newEnds = aligner.newAt + newCount == work.newLimit;
  std::size_t inPlace = 0;
  bool haveInPlace = firstEqualRun(a, b, oldCount, newCount, oldEnds && newEnds,
                                   runBytes, inPlace);
  Realignment found[maxRealignments];
  int shifted = boundedAlign(a, oldCount, oldEnds, b, newCount, newEnds,
                             runBytes, maxAlignEdits, false, work.space, found);
  if (haveInPlace || shifted != 1 ||
      !agreesLong(aligner, found[0].oldLength, found[0].newLength)) {
    // Doubt: every shift within reach is a candidate.
    shifted = boundedAlign(a, oldCount, oldEnds, b, newCount, newEnds, runBytes,
                           maxAlignEdits, true, work.space, found);
  }
  // The candidates, in place first: on a tie it wins.
  Run runs[maxRealignments + 1];
  std::size_t count = 0;
  if (haveInPlace) runs[count++] = {inPlace, inPlace, 0, 0};
  for (int i = 0; i < shifted; ++i) {
    if (haveInPlace && found[i].oldLength == found[i].newLength) continue;
    runs[count++] = {found[i].oldLength, found[i].newLength, 0, 0};
  }
  if (count == 0) return false;
  for (std::size_t i = 0; i < count; ++i) {
    runs[i].oldEnd = aligner.oldAt + runs[i].oldLength;
    runs[i].newEnd = aligner.newAt + runs[i].newLength;
  }
  std::size_t chosen = count == 1 ? 0 : race(aligner, runs, count);
  if (aligner.failed) return false;
  if (count > 1) {
    work.agreedOld = runs[chosen].oldEnd;
    work.agreedNew = runs[chosen].newEnd;
  }
  hunk = {aligner.oldAt, runs[chosen].oldLength, aligner.newAt,
          runs[chosen].newLength};
  aligner.oldAt += runs[chosen].oldLength;
  aligner.newAt += runs[chosen].newLength;
  return true;
}

bool buildIndex(Aligner& aligner) {
  Work& work = *aligner.work;
  std::uint64_t size = aligner.before->size;
  makeChunkIndex(work.index, size - aligner.oldAt);
  work.indexed = true;
  Chunker chunker;
  for (std::uint64_t at = aligner.oldAt; at < size;) {
    std::size_t n = static_cast<std::size_t>(least(size - at, blockBytes));
    const unsigned char* bytes = see(aligner, work.oldProbe, at, n, 0);
    if (bytes == nullptr) return false;
    for (std::size_t i = 0; i < n;) {
      std::size_t used = 0;
      bool cut = nextCut(chunker, work.index.params, bytes + i, n - i, used);
      i += used;
      if (cut) addCut(work.index, chunker.hash, at + i);
    }
    at += n;
  }
  return true;
}

enum class Jump { none, hunk, stretch };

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
    std::uint64_t skip = oldCut - back - aligner.oldAt;
    std::uint64_t need = skip / skipPerMatch;
    if (need < minMatch) need = minMatch;
    if (need > confirmBytes) need = confirmBytes;
    bool toBothEnds = forward == forwardRoom && oldCut + forward == oldSize &&
                      newCut + forward == newSize;
    if (back + forward < need && !toBothEnds) continue;
    if (back == confirmBytes && backRoom > back) {
      back += matchBackward(aligner, work.oldProbe, work.newProbe,
                            oldCut - back, newCut - back, backRoom - back);
      if (aligner.failed) return Jump::none;
    }
    std::uint64_t oldEnd = oldCut - back, newEnd = newCut - back;
    if (oldEnd == aligner.oldAt && newEnd == aligner.newAt) continue;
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

// Where the alignment found nothing near: looks for NEW's content ahead in
// OLD, cut by cut of NEW. Without any, the rest of both files is one hunk.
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

void leaveStretch(Aligner& aligner) {
  Work& work = *aligner.work;
  work.inStretch = false;
  work.oldLimit = aligner.before->size;
  work.newLimit = aligner.after->size;
}

// The rest up to the limits as one hunk.
void takeRest(Aligner& aligner, Hunk& hunk) {
  Work& work = *aligner.work;
  hunk = {aligner.oldAt, work.oldLimit - aligner.oldAt, aligner.newAt,
          work.newLimit - aligner.newAt};
  aligner.oldAt = work.oldLimit;
  aligner.newAt = work.newLimit;
  if (work.inStretch) leaveStretch(aligner);
}

// The next hunk as found, before touching hunks are joined.
bool findHunk(Aligner& aligner, Hunk& hunk) {
  Work& work = *aligner.work;
  for (;;) {
    follow(aligner);
    if (aligner.failed) return false;
    bool oldEnd = aligner.oldAt == work.oldLimit;
    bool newEnd = aligner.newAt == work.newLimit;
    if (oldEnd && newEnd) {
      if (!work.inStretch) return false;
      leaveStretch(aligner);
      continue;
    }
    if (oldEnd || newEnd) {
      takeRest(aligner, hunk);
      return true;
    }
    if (alignHere(aligner, hunk)) return true;
    if (aligner.failed) return false;
    if (work.inStretch) {
      // Too different to align exactly: the stretch is one hunk.
      takeRest(aligner, hunk);
      return true;
    }
    Jump jump = jumpAhead(aligner, hunk);
    if (jump == Jump::hunk) return true;
    if (jump == Jump::none) return false;
  }
}

}  // namespace

void startAligner(Aligner& aligner, const DiffFile& before,
                  const DiffFile& after) {
  stopAligner(aligner);
  aligner.before = &before;
  aligner.after = &after;
  aligner.oldAt = aligner.newAt = 0;
  aligner.failed = false;
  aligner.failedFile = nullptr;
  aligner.error = 0;
  Work* work = new Work;
  FileWindow* windows[4] = {&work->oldFollow, &work->newFollow, &work->oldProbe,
                            &work->newProbe};
  for (int i = 0; i < 4; ++i) {
    windows[i]->file = i % 2 == 0 ? &before : &after;
    // On a page boundary: the system copies a read into it several times
    // faster than into memory that starts inside a page.
    windows[i]->bytes = static_cast<unsigned char*>(
        ::operator new[](windowBytes, std::align_val_t{windowAlignment}));
    windows[i]->capacity = windowBytes;
  }
  work->oldLimit = before.size;
  work->newLimit = after.size;
  aligner.work = work;
}

bool nextHunk(Aligner& aligner, Hunk& hunk) {
  Work& work = *aligner.work;
  if (aligner.failed) return false;
  Hunk next;
  while (!work.done) {
    if (!findHunk(aligner, next)) {
      work.done = true;
      break;
    }
    if (!work.holding) {
      work.held = next;
      work.holding = true;
      continue;
    }
    Hunk& held = work.held;
    if (held.oldStart + held.oldLength == next.oldStart &&
        held.newStart + held.newLength == next.newStart) {
      // No equal byte between: one hunk.
      held.oldLength += next.oldLength;
      held.newLength += next.newLength;
      continue;
    }
    hunk = held;
    held = next;
    return true;
  }
  if (aligner.failed || !work.holding) return false;
  hunk = work.held;
  work.holding = false;
  return true;
}

void stopAligner(Aligner& aligner) {
  Work* work = aligner.work;
  if (work == nullptr) return;
  FileWindow* windows[4] = {&work->oldFollow, &work->newFollow, &work->oldProbe,
                            &work->newProbe};
  for (FileWindow* window : windows)
    ::operator delete[](window->bytes, std::align_val_t{windowAlignment});
  freeChunkIndex(work->index);
  delete work;
  aligner.work = nullptr;
}

}  // namespace tavlorn
