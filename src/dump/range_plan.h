// Range planning: which bytes of the input are dumped and how they fall into
// lines. Runs once, after the options are read and the input is open; the
// settings stay as the options left them, and what planning settles goes into
// the plan.
#pragma once

#include <cstdint>

#include "dump/hex.h"
#include "dump/settings.h"
#include "io/input_file.h"
#include "io/status.h"

namespace tavlorn {

struct DumpPlan {
  std::uint64_t startOffset = 0;  // offset of the first line
  std::uint64_t dumpLength = 0;   // bytes to dump, cut to the file
  std::uint32_t lineWidth = 0;    // bytes in a full line, cut to the file
  std::uint32_t offsetWidth = 0;  // minimum digits of a line's offset
  std::uint64_t fullLines = 0;    // lines of exactly lineWidth bytes
  std::uint32_t remainder = 0;    // bytes of a last, shorter line; 0 for none
  // One line's bytes; every line is read into it in turn.
  unsigned char lineBuffer[maxLineWidth];
};

// Size of the file in bytes; leaves the file position where it was. 0 for
// something that cannot seek.
std::uint64_t fileSize(InputFile& file);

// The plan as the settings start it: offsets, length and widths as given.
void startPlan(const DumpSettings& settings, DumpPlan& plan);

// Settles the offset width on the range's end offset, one past its last
// byte: a computed or default width grows to what the end needs; false when
// a width the user gave is too small for it.
bool settleOffsetWidth(const DumpSettings& settings, DumpPlan& plan,
                       std::uint64_t end);

// Positions the input at the start offset, cuts the length and the line width
// to the file, splits the range into lines and settles the offset width, all
// into plan. On an error the plan is not usable and the caller ends the run:
// badValue when an offset width the user gave cannot show the range's
// offsets, outOfRange when the start offset lies past the end of the file.
Status planRange(const DumpSettings& settings, InputFile& file, DumpPlan& plan);

}  // namespace tavlorn
