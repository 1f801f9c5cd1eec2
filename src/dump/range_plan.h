// Range planning: which bytes of the input are dumped and how they fall into
// lines. Runs once, after the options are read and the input is open.
#pragma once

#include <cstdint>

#include "cli/input_file.h"
#include "cli/settings.h"

namespace tavlorn {

struct DumpPlan {
  std::uint64_t fullLines = 0;  // lines of exactly lineWidth bytes
  std::uint32_t remainder = 0;  // bytes of a last, shorter line; 0 for none
  // One line's bytes; every line is read into it in turn.
  unsigned char lineBuffer[maxLineWidth];
};

enum class PlanStatus {
  ok,
  offsetWidthTooSmall,  // a given offset width cannot show the range's offsets
  startBeyondEnd,       // the start offset lies past the end of the file
};

// Size of the file in bytes; leaves the file position where it was. 0 for
// something that cannot seek.
std::uint64_t fileSize(InputFile& file);

// Hexadecimal digits of value without leading zeros; 0 for the value 0.
unsigned hexDigitCount(std::uint64_t value);

// Positions the input at startOffset, cuts dumpLength and lineWidth to the
// file, splits the range into lines and settles offsetWidth. On an error the
// plan is not usable and the caller ends the run.
PlanStatus planRange(DumpSettings& settings, InputFile& file, DumpPlan& plan);

}  // namespace tavlorn
