// The search for a literal pattern whose work is linear in the data
// whatever the pattern and the data: the two-way algorithm of Crochemore and
// Perrin. The pattern is cut once at a critical point; each window compares
// the right part left to right, then the left part right to left, and a
// periodic pattern remembers how much of the window it has already proved.
// It needs no table, so it costs nothing to keep for every literal pattern;
// the search takes it when the faster filter of the rare bytes passes too
// much, as it does on data that repeats the pattern's own bytes.
#pragma once

#include <cstddef>

namespace tavlorn {

// How a pattern is cut: fixed once for the pattern.
struct TwoWayPlan {
  std::ptrdiff_t cut = -1;  // the left part is [0, cut], the right (cut, end)
  std::size_t shift = 1;    // how far a window moves after its right part held
  bool periodic = false;    // the left part repeats in the right: remember
};

// Where a search stands: resumed call after call over one buffer.
struct TwoWayCursor {
  std::size_t at = 0;          // the next window's start
  std::ptrdiff_t memory = -1;  // bytes [0, memory] of that window are proved
};

TwoWayPlan planTwoWay(const unsigned char* pattern, std::size_t length);

// The next start in [cursor.at, limit) where the pattern occurs, or limit;
// the cursor moves past it. data holds every byte such a start needs.
std::size_t nextTwoWay(const unsigned char* pattern, std::size_t length,
                       const TwoWayPlan& plan, TwoWayCursor& cursor,
                       const unsigned char* data, std::size_t limit);

}  // namespace tavlorn
