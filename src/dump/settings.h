// The run's settings record: filled from the command line and then only
// read; range planning settles what it leaves open in a plan of its own
// (range_plan.h), and the line formatter reads the rest.
#pragma once

#include <cstdint>

namespace tavlorn {

// Longest line the option parser accepts; it keeps one line's bytes in a
// fixed buffer.
constexpr std::uint32_t maxLineWidth = 100;

struct DumpSettings {
  // Offset of the first byte to dump, 64 bits wide so that files past 4 GiB
  // can be dumped.
  std::uint64_t startOffset = 0;
  // Bytes to dump; 0 means "to the end of the file", which the plan settles.
  std::uint64_t dumpLength = 0;
  // Bytes per line, 1 to 100 after option parsing.
  std::uint32_t lineWidth = 16;
  // Minimum digits of a line's offset; 0 lets the plan compute it.
  std::uint32_t offsetWidth = 8;
  // True when the user gave the offset width; only such a width can be too
  // small for the range. The default widens silently past 4 GiB.
  bool offsetWidthGiven = false;
  // Shown in the character column for every byte below 0x20.
  char replaceChar = '.';
  // True leaves the character column out.
  bool noCharData = false;
  // Path of the file to dump, of any length. It points into the argument
  // list, which lives as long as the run.
  const char* inputPath = "";
};

}  // namespace tavlorn
