// The command line of tavlorn-diff:
//
//   tavlorn-diff [OPTION]... OLD NEW
//
// Short and long options in the usual style; "--" ends them.
#pragma once

#include <cstdint>

#include "program/color.h"
#include "program/command_line.h"
#include "program/progress.h"

namespace tavlorn {

struct DiffOptions {
  std::uint32_t width = 16;   // bytes per line, 1 to 100
  std::uint64_t context = 0;  // unchanged lines around each change
  bool brief = false;         // only say whether the files differ
  ColorWhen color = ColorWhen::automatic;
  ProgressWhen progress = ProgressWhen::automatic;
  const char* oldPath = nullptr;
  const char* newPath = nullptr;
};

struct DiffCommandLine {
  CommandWord word;
  DiffOptions options;
};

// Reads the arguments. Does no input or output.
DiffCommandLine readDiffCommandLine(int argc, char* const* argv);

}  // namespace tavlorn
