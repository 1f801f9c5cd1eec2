// The search for a masked pattern whose work is linear in the data whatever
// the pattern and the data: bit-parallel matching (shift-and) over 64-bit
// words. Bit i of the state says that the pattern's first i + 1 positions
// match the bytes that end here; one table lookup per byte and word moves
// every such partial match on at once, so nothing is ever compared twice.
// A long pattern takes one word per 64 positions, but only the words that
// hold a partial match are worked: on data unlike the pattern that is one.
// The search takes it when the faster filter of the rare bytes passes too
// much.
#pragma once

#include <cstddef>
#include <cstdint>

#include "program/find_pattern.h"

namespace tavlorn {

constexpr std::size_t shiftAndMaxWords = (maxPatternBytes + 63) / 64;

// The words a pattern's state and each byte's row of its table take.
std::size_t shiftAndWords(std::size_t length);

// Fills the pattern's table: 256 rows of shiftAndWords(length) words, row b
// marking the positions whose mask and value take byte b.
void buildShiftAnd(const Pattern& pattern, std::uint64_t* table);

// Where a search stands: resumed call after call over one buffer.
struct ShiftAndCursor {
  std::size_t at = 0;    // the next byte to take in
  std::size_t live = 0;  // words [live, end) of state are all zero
  std::uint64_t state[shiftAndMaxWords];
};

// Starts the search at start `from`: no partial match before it counts.
void startShiftAnd(ShiftAndCursor& cursor, std::size_t from);

// The next start below limit where the pattern occurs, or limit; the cursor
// moves past it. data holds every byte such a start needs.
std::size_t nextShiftAnd(const Pattern& pattern, const std::uint64_t* table,
                         ShiftAndCursor& cursor, const unsigned char* data,
                         std::size_t limit);

}  // namespace tavlorn
