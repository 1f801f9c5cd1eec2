/*
 * Finds a masked pattern with one state bit per prefix: bit i is set while the last i + 1 bytes
 * read match the pattern's first i + 1. buildShiftAnd gives each byte value a row of the positions
 * that accept it; nextShiftAnd shifts the state and masks it with that row, so a hit shows in the
 * last bit. The cursor keeps the state between calls, which is how overlapping hits are found, and
 * startShiftAnd resets it.
 */
#include "program/shift_and.h"

#include <cstring>

namespace tavlorn {

std::size_t shiftAndWords(std::size_t length) { return (length + 63) / 64; }

void buildShiftAnd(const Pattern& p, std::uint64_t* table) {
  std::size_t words = shiftAndWords(p.length);
  std::memset(table, 0, 256 * words * sizeof *table);
  for (std::size_t i = 0; i < p.length; ++i) {
    std::uint64_t bit = std::uint64_t{1} << (i % 64);
    // Mask 0xF0 with value 0x40 sets this position's bit in the rows of 0x40 to 0x4F.
    for (unsigned b = 0; b < 256; ++b)
      if ((b & p.mask[i]) == p.value[i]) table[b * words + i / 64] |= bit;
  }
}

void startShiftAnd(ShiftAndCursor& cursor, std::size_t from) {
  cursor.at = from;
  cursor.live = 0;
}

namespace {

// A pattern of one word: the state is a register.
std::size_t nextInOneWord(const Pattern& p, const std::uint64_t* table,
                          ShiftAndCursor& cursor, const unsigned char* data,
                          std::size_t limit) {
  const std::uint64_t last = std::uint64_t{1} << (p.length - 1);
  // With limit 10 and length 4, the last start is 9 and the last byte read is 12.
  const std::size_t end = limit + p.length - 1;  // the bytes starts need
  std::uint64_t state = cursor.live ? cursor.state[0] : 0;
  for (std::size_t at = cursor.at; at < end; ++at) {
    state = ((state << 1) | 1) & table[data[at]];
    if (state & last) {
      cursor.at = at + 1;
      cursor.state[0] = state;
      cursor.live = 1;
      return at + 1 - p.length;
    }
  }
  cursor.at = end;
  cursor.state[0] = state;
  cursor.live = 1;
  return limit;
}

}  // namespace

std::size_t nextShiftAnd(const Pattern& p, const std::uint64_t* table,
                         ShiftAndCursor& cursor, const unsigned char* data,
                         std::size_t limit) {
  if (p.length <= 64) return nextInOneWord(p, table, cursor, data, limit);
  const std::size_t words = shiftAndWords(p.length);
  const std::size_t top = words - 1;
  const std::uint64_t last = std::uint64_t{1} << ((p.length - 1) % 64);
  const std::size_t end = limit + p.length - 1;
  std::uint64_t* state = cursor.state;
  std::size_t live = cursor.live;
  for (std::size_t at = cursor.at; at < end; ++at) {
    const std::uint64_t* row = table + data[at] * words;
    // The first all-zero word may take a carry; those after it cannot.
    std::size_t n = live < words ? live + 1 : words;
    // The 1 carried into the first word lets a new match begin at every byte.
    std::uint64_t carry = 1;
    live = 0;
    for (std::size_t w = 0; w < n; ++w) {
      // cursor.live is still the count from the byte before, while live is being rebuilt; words
      // past it may hold old bits and count as zero.
      std::uint64_t was = w < cursor.live ? state[w] : 0;
      std::uint64_t now = ((was << 1) | carry) & row[w];
      carry = was >> 63;
      state[w] = now;
      if (now) live = w + 1;
    }
    cursor.live = live;
    if (live == words && (state[top] & last)) {
      cursor.at = at + 1;
      return at + 1 - p.length;
    }
  }
  cursor.at = end;
  return limit;
}

}  // namespace tavlorn
