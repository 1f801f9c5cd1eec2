#include "diff/align/align_compare.h"

#include <cstring>

#include "diff/align/align_work.h"
#include "diff/align/byte_alignment.h"

namespace tavlorn {
namespace alignment {

namespace {

using Work = Aligner::Work;

// The first offset where two blocks that differ do.
std::size_t firstDifference(const unsigned char* a, const unsigned char* b,
                            std::size_t n) {
  std::size_t i = 0;
  while (n - i >= 4096 && std::memcmp(a + i, b + i, 4096) == 0) i += 4096;
  return i + equalPrefix(a + i, b + i, n - i);
}

}  // namespace

const unsigned char* see(Aligner& aligner, FileWindow& window, std::uint64_t at,
                         std::size_t n, std::size_t keep) {
  return viewBytes(window, at, n, keep, aligner.status);
}

// The compares below start with a small step and double it, so that a
// check that fails at once reads little, and a long agreement reads in
// large blocks.
constexpr std::size_t firstStep = 256;

// How many bytes from oldAt and newAt on are equal, up to most.
std::uint64_t matchForward(Aligner& aligner, FileWindow& oldWindow,
                           FileWindow& newWindow, std::uint64_t oldAt,
                           std::uint64_t newAt, std::uint64_t most) {
  std::uint64_t matched = 0;
  std::size_t step = firstStep;
  while (matched < most) {
    std::size_t n = static_cast<std::size_t>(least(most - matched, step));
    const unsigned char* a = see(aligner, oldWindow, oldAt + matched, n, 0);
    if (a == nullptr) return matched;
    const unsigned char* b = see(aligner, newWindow, newAt + matched, n, 0);
    if (b == nullptr) return matched;
    if (std::memcmp(a, b, n) != 0) return matched + firstDifference(a, b, n);
    matched += n;
    if (step < raceStep) step *= 2;
  }
  return matched;
}

// How many bytes just before oldEnd and newEnd are equal, up to most.
std::uint64_t matchBackward(Aligner& aligner, FileWindow& oldWindow,
                            FileWindow& newWindow, std::uint64_t oldEnd,
                            std::uint64_t newEnd, std::uint64_t most) {
  std::uint64_t matched = 0;
  std::size_t step = firstStep;
  while (matched < most) {
    std::size_t n = static_cast<std::size_t>(least(most - matched, step));
    // Room for the next, doubled step before these bytes.
    std::size_t keep = 2 * step;
    const unsigned char* a =
        see(aligner, oldWindow, oldEnd - matched - n, n, keep);
    if (a == nullptr) return matched;
    const unsigned char* b =
        see(aligner, newWindow, newEnd - matched - n, n, keep);
    if (b == nullptr) return matched;
    if (std::memcmp(a, b, n) != 0)
      return matched + equalSuffix(a + n, b + n, n);
    matched += n;
    if (step < raceStep) step *= 2;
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
    reportProgress(aligner.progress, aligner.newAt);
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

}  // namespace alignment
}  // namespace tavlorn
