// The command line of tavlorn-diff:
//
//   tavlorn-diff [OPTION]... OLD NEW
//
// Short and long options in the usual style; "--" ends them.
#pragma once

#include <cstdint>

namespace tavlorn {

enum class ColorWhen { automatic, always, never };

struct DiffOptions {
  std::uint32_t width = 16;   // bytes per line, 1 to 100
  std::uint64_t context = 0;  // unchanged lines around each change
  bool brief = false;         // only say whether the files differ
  ColorWhen color = ColorWhen::automatic;
  const char* oldPath = nullptr;
  const char* newPath = nullptr;
};

enum class DiffCommand { run, help, version, usageError };

struct DiffCommandLine {
  DiffCommand command = DiffCommand::run;
  DiffOptions options;
  const char* problem = "";
  const char* argument = "";
};

// Reads the arguments. Does no input or output.
DiffCommandLine readDiffCommandLine(int argc, char* const* argv);

}  // namespace tavlorn
