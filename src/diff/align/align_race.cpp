#include "diff/align/align_race.h"

#include "diff/align/align_compare.h"
#include "diff/align/align_work.h"

namespace tavlorn {
namespace alignment {

namespace {

using Work = Aligner::Work;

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
// run a, both followed: it goes further, or as far (or both as far as a
// race follows) and is preferred.
bool wins(const Aligner& aligner, const Run& b, std::size_t bIndex,
          const Run& a, std::size_t aIndex) {
  const Work& work = *aligner.work;
  bool bothFar = farEnough(aligner, a) && farEnough(aligner, b);
  if (!bothFar && score(work, b) != score(work, a))
    return score(work, b) > score(work, a);
  return bIndex < aIndex;
}

// A run's hunk: OLD's bytes and NEW's.
std::uint64_t costs(const Run& run) { return run.oldLength + run.newLength; }

// How far apart two runs' diagonals are.
std::uint64_t shiftBetween(const Run& a, const Run& b) {
  std::uint64_t one = a.oldLength + b.newLength;
  std::uint64_t other = b.oldLength + a.newLength;
  return one > other ? one - other : other - one;
}

// Of several runs where the files agree again, in order of preference, the
// one to take. Locally a byte changed in a stretch of zeros looks like a
// byte inserted there, and in repeating content many shifts agree for a
// while; only where the runs end tells them apart. But a run that goes
// further may lie past a later edit: taking it would make one hunk of both
// edits and all the bytes the files agree on between them. So the runs are
// taken in order of where they start in NEW, and one is not even followed
// when its hunk is larger than the best's by more than the shift between
// them (and a little): going from the best run to its diagonal costs about
// that shift where the content repeats, and more would be bytes that
// agree. (That one also skips those that start where the best run stops
// agreeing, or after; they are left without following first.) So each run
// followed ends before the winner does (or as far), and the winner's is not
// followed again (see follow).
std::size_t race(Aligner& aligner, Run* runs, std::size_t count) {
  const Work& work = *aligner.work;
  std::size_t order[maxRealignments + 1];
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t j = i;
    for (; j > 0 && runs[order[j - 1]].newLength > runs[i].newLength; --j)
      order[j] = order[j - 1];
    order[j] = i;
  }
  std::size_t best = order[0];
  measure(aligner, runs[best]);
  for (std::size_t i = 1; i < count && ok(aligner.status); ++i) {
    const std::size_t next = order[i];
    Run& run = runs[next];
    // One that starts where the best stops agreeing, or after, lies past a
    // later edit; unless that agreement stopped at a difference and is
    // shorter than its hunk, which costs little more than the best's, as
    // where records that share some bytes shifted by one: the few bytes
    // they share meet again and again.
    std::uint64_t bestAgrees =
        runs[best].newEnd - (aligner.newAt + runs[best].newLength);
    bool bestAtLimit = runs[best].oldEnd == work.oldLimit ||
                       runs[best].newEnd == work.newLimit;
    bool shortAgreement = !bestAtLimit && bestAgrees < costs(run) &&
                          costs(run) <= 2 * costs(runs[best]);
    if (aligner.newAt + run.newLength >= runs[best].newEnd && !shortAgreement)
      break;
    if (costs(run) >
        costs(runs[best]) + shiftBetween(run, runs[best]) + runBytes)
      continue;
    // Past a best run followed as far as a race goes, only a preferred one
    // can win.
    if (farEnough(aligner, runs[best]) && next > best) continue;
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

// The candidates: the replacement in place first (on a tie it wins), then
// the shifts found, each run's end at its start.
std::size_t candidates(const Aligner& aligner, bool haveInPlace,
                       std::size_t inPlace, const Realignment* found,
                       int shifted, Run* runs) {
  std::size_t count = 0;
  if (haveInPlace) runs[count++] = {inPlace, inPlace, 0, 0};
  for (int i = 0; i < shifted; ++i) {
    if (haveInPlace && found[i].oldLength == found[i].newLength) continue;
    runs[count++] = {found[i].oldLength, found[i].newLength, 0, 0};
  }
  for (std::size_t i = 0; i < count; ++i) {
    runs[i].oldEnd = aligner.oldAt + runs[i].oldLength;
    runs[i].newEnd = aligner.newAt + runs[i].newLength;
  }
  return count;
}

// Whether a shift other than the winner's, within the alignment's reach,
// agrees across the byte where the winner stops agreeing (for runBytes,
// that byte and the one before it among them): only such a shift goes
// further than the winner, so only then are more shifts worth searching.
// In repeating content every shift by the period agrees as long as the
// winner's, and stops where it stops. True as well where this cannot be
// told from the bytes at hand: the winner went as far as a race goes, to
// the limits or past these bytes, or agrees for less than twice its hunk
// (see race's shortAgreement).
bool mayBeOutrun(const Aligner& aligner, const Run& winner,
                 const unsigned char* a, std::size_t oldCount,
                 const unsigned char* b, std::size_t newCount) {
  const Work& work = *aligner.work;
  if (farEnough(aligner, winner) || winner.oldEnd == work.oldLimit ||
      winner.newEnd == work.newLimit)
    return true;
  if (winner.newEnd - (aligner.newAt + winner.newLength) < 2 * costs(winner))
    return true;
  const std::uint64_t oldStop = winner.oldEnd - aligner.oldAt;
  const std::uint64_t newStop = winner.newEnd - aligner.newAt;
  if (newStop == 0 || newStop + runBytes > newCount ||
      oldStop + runBytes > oldCount)
    return true;
  const std::size_t reach = maxAlignEdits;
  const std::size_t y = static_cast<std::size_t>(newStop);
  const std::size_t from = y > reach ? y - reach : 1;
  const std::size_t to =
      static_cast<std::size_t>(least(y + reach, oldCount - runBytes));
  for (std::size_t x = from; x <= to; ++x) {
    if (x == oldStop || a[x] != b[y] || a[x - 1] != b[y - 1]) continue;
    std::size_t forward = equalPrefix(a + x, b + y, runBytes);
    std::size_t back = equalSuffix(
        a + x, b + y, static_cast<std::size_t>(least(runBytes, least(x, y))));
    if (back + forward >= runBytes) return true;
  }
  return false;
}

// Whether a replacement in place, the only candidate, is declined: it
// agrees again only after a long stretch, with no shift near (as well
// blocks that swapped places, which agree in place past both), or
// briefly, on bytes that recur (as well records shifted by more than the
// alignment reaches, whose common bytes meet). The index tells; in place
// is where it goes on from when nothing costs less.
bool declines(Aligner& aligner, const unsigned char* a, std::size_t oldCount,
              const unsigned char* b, std::size_t newCount,
              std::size_t inPlace) {
  if (aligner.work->inStretch) return false;
  return inPlace > longInPlace ||
         (repeatsElsewhere(a, oldCount, b, newCount, inPlace, inPlace,
                           runBytes) &&
          !agreesLong(aligner, inPlace, inPlace));
}

}  // namespace

bool alignHere(Aligner& aligner, Hunk& hunk, std::uint64_t& declined) {
  declined = 0;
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
  startAlignSearch(work.search);
  int shifted =
      boundedAlign(a, oldCount, oldEnds, b, newCount, newEnds, runBytes,
                   maxAlignEdits, false, work.search, found);
  bool doubt = shifted > 1;
  if (shifted == 1 && (haveInPlace || !agreesLong(aligner, found[0].oldLength,
                                                  found[0].newLength))) {
    // The files part again soon, or a change in place competes: other
    // shifts matter only where the content repeats.
    doubt = repeatsElsewhere(a, oldCount, b, newCount, found[0].oldLength,
                             found[0].newLength, runBytes) ||
            (haveInPlace && repeatsElsewhere(a, oldCount, b, newCount, inPlace,
                                             inPlace, runBytes));
  }
  Run runs[maxRealignments + 1];
  std::size_t count =
      candidates(aligner, haveInPlace, inPlace, found, shifted, runs);
  std::size_t chosen = 0;
  bool raced = false;
  // Whether a replacement in place, the only candidate, is declined: asked
  // at most once, as it follows the files to see how far they agree.
  int declinedAlone = -1;
  auto declinesAlone = [&] {
    if (declinedAlone < 0)
      declinedAlone = declines(aligner, a, oldCount, b, newCount, inPlace);
    return declinedAlone == 1;
  };
  if (doubt && count > 0) {
    // Doubt: every shift within reach is a candidate, unless none can go
    // further than the winner of those at hand. A replacement in place
    // alone is declined where no shift is near, which only the search
    // tells, unless its bytes recur at a shift within reach.
    bool alone = count == 1 && haveInPlace;
    if (!alone || !declinesAlone() ||
        repeatsElsewhere(a, oldCount, b, newCount, inPlace, inPlace, runBytes,
                         maxAlignEdits)) {
      chosen = count == 1 ? 0 : race(aligner, runs, count);
      if (count == 1) measure(aligner, runs[0]);
      if (!ok(aligner.status)) return false;
      raced = !mayBeOutrun(aligner, runs[chosen], a, oldCount, b, newCount);
    }
    if (!raced) {
      shifted = boundedAlign(a, oldCount, oldEnds, b, newCount, newEnds,
                             runBytes, maxAlignEdits, true, work.search, found);
      count = candidates(aligner, haveInPlace, inPlace, found, shifted, runs);
    }
  }
  if (count == 0) return false;
  if (!raced && count == 1 && haveInPlace && declinesAlone()) {
    declined = inPlace;
    return false;
  }
  if (!raced) {
    chosen = count == 1 ? 0 : race(aligner, runs, count);
    if (!ok(aligner.status)) return false;
  }
  if (count > 1 || raced) {
    work.agreedOld = runs[chosen].oldEnd;
    work.agreedNew = runs[chosen].newEnd;
  }
  hunk = {aligner.oldAt, runs[chosen].oldLength, aligner.newAt,
          runs[chosen].newLength};
  aligner.oldAt += runs[chosen].oldLength;
  aligner.newAt += runs[chosen].newLength;
  return true;
}

}  // namespace alignment
}  // namespace tavlorn
