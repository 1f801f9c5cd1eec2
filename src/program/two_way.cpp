/*
 * Cuts a literal pattern once, then slides it over a buffer. planTwoWay runs greatestSuffix in
 * both byte orders, keeps the later cut and derives the shift from it; nextTwoWay tests each
 * window by that plan. The cursor carries the position and the proved prefix from call to call, so
 * it belongs to one pattern, plan and buffer.
 */
#include "program/two_way.h"

#include <cstring>

namespace tavlorn {

namespace {

// The start (less one) of the pattern's greatest suffix in the byte order,
// or with `reversed` in the reversed order, and that suffix's period.
std::ptrdiff_t greatestSuffix(const unsigned char* x, std::size_t length,
                              bool reversed, std::size_t& period) {
  std::ptrdiff_t best = -1;  // the suffix found so far starts at best + 1
  std::size_t at = 0, k = 1;
  period = 1;
  std::ptrdiff_t m = static_cast<std::ptrdiff_t>(length);
  while (static_cast<std::ptrdiff_t>(at + k) < m) {
    unsigned char a = x[at + k];
    unsigned char b = x[best + static_cast<std::ptrdiff_t>(k)];
    bool smaller = reversed ? a > b : a < b;
    if (smaller) {
      at += k;
      k = 1;
      // In `abab`, with best at 0, the `a` at 2 is smaller than the `b` at 1: at becomes 2, and so
      // does the period.
      period = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - best);
    } else if (a == b) {
      if (k != period) {
        ++k;
      } else {
        at += period;
        k = 1;
      }
    } else {
      best = static_cast<std::ptrdiff_t>(at);
      at = static_cast<std::size_t>(best) + 1;
      k = period = 1;
    }
  }
  return best;
}

}  // namespace

TwoWayPlan planTwoWay(const unsigned char* x, std::size_t length) {
  std::size_t p1 = 1, p2 = 1;
  std::ptrdiff_t c1 = greatestSuffix(x, length, false, p1);
  std::ptrdiff_t c2 = greatestSuffix(x, length, true, p2);
  TwoWayPlan plan;
  plan.cut = c1 > c2 ? c1 : c2;
  std::size_t period = c1 > c2 ? p1 : p2;
  std::size_t left = static_cast<std::size_t>(plan.cut + 1);
  plan.periodic =
      period + left <= length && std::memcmp(x, x + period, left) == 0;
  if (plan.periodic) {
    plan.shift = period;
  } else {
    std::size_t right = length - left;
    plan.shift = (left > right ? left : right) + 1;
  }
  return plan;
}

std::size_t nextTwoWay(const unsigned char* x, std::size_t length,
                       const TwoWayPlan& plan, TwoWayCursor& cursor,
                       const unsigned char* data, std::size_t limit) {
  const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(length);
  const std::ptrdiff_t cut = plan.cut;
  while (cursor.at < limit) {
    const unsigned char* y = data + cursor.at;
    std::ptrdiff_t proved = plan.periodic ? cursor.memory : -1;
    std::ptrdiff_t i = (cut > proved ? cut : proved) + 1;
    while (i < m && x[i] == y[i]) ++i;
    if (i < m) {
      // Moves by at least 1, since i is past the cut. The proved prefix held for the old position,
      // so it is forgotten.
      cursor.at += static_cast<std::size_t>(i - cut);
      cursor.memory = -1;
      continue;
    }
    i = cut;
    while (i > proved && x[i] == y[i]) --i;
    std::size_t start = cursor.at;
    cursor.at += plan.shift;
    // After a shift of one period the overlap is known to match, even if the left part fails:
    // `abab` has shift 2 and memory 4 - 2 - 1 = 1.
    cursor.memory =
        plan.periodic ? m - static_cast<std::ptrdiff_t>(plan.shift) - 1 : -1;
    if (i <= proved) return start;
  }
  return limit;
}

}  // namespace tavlorn
