// Lays out one dump line in memory:
//
//   <offset>h: <hex pair and blank per byte><alignment blanks><characters>\n
//
// The offset is upper-case hexadecimal, zero-filled to the offset width; the
// character column shows every byte below 0x20 as the replacement character
// and every other byte as itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/settings.h"

namespace tavlorn {

// What stays the same for every line of a run, worked out once.
struct LineLayout {
  char shownAs[256];  // the character column's byte for each byte value
  std::uint32_t offsetWidth;
  bool noCharData;
};

// Zero fill up to this many digits is laid out with the line; a wider fill
// (a huge offset width) is written ahead of it in pieces.
constexpr std::size_t maxInlineFill = 64;

// Room for the longest line: a 64-bit offset with its inline fill, "h: ",
// 100 hex pairs, up to 100 bytes' worth of alignment, 100 characters and the
// line feed, plus slack for the fixed-size stores of the offset and the hex
// pairs, which may reach past what they keep.
constexpr std::size_t maxLineText = 16 + maxInlineFill + 3 + 3 * maxLineWidth +
                                    3 * maxLineWidth + maxLineWidth + 1 + 32;

// The layout of a run's lines: the character column from the settings, the
// offset width as planning settled it.
void makeLineLayout(const DumpSettings& settings, std::uint32_t offsetWidth,
                    LineLayout& layout);

// Digits of an offset as written: at least one, for the value 0.
unsigned offsetDigits(std::uint64_t offset);

// Zeros to put in front of an offset of `digits` digits. Widths of 2^31 and
// above, which is what negative widths on the command line become, give none.
std::uint32_t offsetFill(std::uint32_t offsetWidth, unsigned digits);

// Lays out a line of n bytes with `fill` leading zeros on the offset and
// `pad` alignment blanks; returns its length. fill is at most maxInlineFill,
// n at most maxLineWidth, pad at most 3 * maxLineWidth.
std::size_t formatDumpLine(char* text, const LineLayout& layout,
                           std::uint64_t offset, std::uint32_t fill,
                           const unsigned char* bytes, std::size_t n,
                           std::size_t pad);

}  // namespace tavlorn
