// The fast search for one pattern: a filter on two of the pattern's fixed
// positions, its anchors, 32 or 16 starts at a time where the processor has
// the vector instructions for it (AVX2, SSE2), each start that passes then
// checked whole; elsewhere, the C library's memchr on the first anchor. The
// filter compares the masked bytes, so nibble masks and case-insensitive
// letters cost the same as fixed bytes.
//
// The anchors are the pattern's rarest positions: by the usual commonness of
// bytes in binary files at first, by the counts of the data being searched
// once those pass too much. The filter pays for every start it checks from a
// budget that grows with the ground it covers, and stops when it is spent:
// on data that repeats the pattern's own bytes no anchor is rare, and the
// search then goes on with a matcher whose work is linear (two_way.h,
// shift_and.h) instead of checking every start whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "program/find_pattern.h"

namespace tavlorn {

// The two positions the filter tests first; the same one twice for a
// pattern with one fixed position.
struct Anchors {
  std::size_t first = 0, second = 0;
};

// What the filter may still spend: checking a start whole costs about the
// bytes it compares (checkPaid), and every start passed earns
// filterEarnPerByte.
constexpr std::int64_t filterEarnPerByte = 4;
struct FilterBudget {
  std::int64_t spent = 0;   // on the starts checked so far
  std::int64_t base = 0;    // allowed at start s: base + filterEarnPerByte * s
  bool exhausted = false;   // spent more than that: the filter stopped
  bool lastWasHit = false;  // and the start it stopped at matched
};

// A budget afresh for starts from `from` on, with `slack` to overspend.
inline FilterBudget budgetFrom(std::size_t from, std::int64_t slack) {
  FilterBudget b;
  b.base = slack - filterEarnPerByte * static_cast<std::int64_t>(from);
  return b;
}

// True when what was spent passes what the starts up to `at` allow.
inline bool overBudget(const FilterBudget& b, std::size_t at) {
  return b.spent > b.base + filterEarnPerByte * static_cast<std::int64_t>(at);
}

// The whole pattern at a start that passed a filter, paid for from the
// budget by the bytes it compares: a literal's comparison runs 16 bytes a
// step, a masked one a byte a step until the first that differs. A short
// pattern's check costs about what the filter's own step does, so the
// filter never gives up on one; a long one's is what the budget bounds.
inline bool checkPaid(const Pattern& p, const unsigned char* at,
                      FilterBudget& budget) {
  if (p.literal) {
    budget.spent += static_cast<std::int64_t>(p.length >> 4);
    if (p.length > 16) return std::memcmp(at, p.value, p.length) == 0;
    // Short: cheaper here than a call, and hits of short patterns abound.
    for (std::size_t i = 0; i < p.length; ++i)
      if (at[i] != p.value[i]) return false;
    return true;
  }
  std::size_t i = 0;
  while (i < p.length && (at[i] & p.mask[i]) == p.value[i]) ++i;
  budget.spent += static_cast<std::int64_t>(i);
  return i == p.length;
}

// Finds the first start in [from, limit) where the pattern matches and
// returns it; limit when there is none; or, with budget.exhausted set, the
// last start checked, a hit when budget.lastWasHit. data holds every byte that
// such a start needs: data[limit - 1 + length - 1] at least.
using FilterFn = std::size_t (*)(const Pattern& pattern, const Anchors& anchors,
                                 const unsigned char* data, std::size_t from,
                                 std::size_t limit, FilterBudget& budget);

// The filters, each usable on any pattern.
std::size_t filterPortable(const Pattern& pattern, const Anchors& anchors,
                           const unsigned char* data, std::size_t from,
                           std::size_t limit, FilterBudget& budget);
std::size_t filterVector16(const Pattern& pattern, const Anchors& anchors,
                           const unsigned char* data, std::size_t from,
                           std::size_t limit, FilterBudget& budget);
std::size_t filterVector32(const Pattern& pattern, const Anchors& anchors,
                           const unsigned char* data, std::size_t from,
                           std::size_t limit, FilterBudget& budget);

// True when filterVector32 runs on this machine (and was built).
bool haveVector32();

// The fastest filter this machine has.
FilterFn fastestFilter();

// The pattern's two rarest fixed positions: by the counts of 256 byte
// values when counts is not null, else by the usual commonness.
Anchors chooseAnchors(const Pattern& pattern, const unsigned* counts);

// Counts each byte value in data[0, n) into counts[256].
void countBytes(const unsigned char* data, std::size_t n, unsigned* counts);

}  // namespace tavlorn
