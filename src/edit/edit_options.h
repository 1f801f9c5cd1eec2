// The command line of tavlorn-edit:
//
//   tavlorn-edit [OPTION]... FILE
//
// Short and long options in the usual style, in any order around FILE;
// "--" ends them. Exactly one FILE.
#pragma once

#include <cstdint>

#include "program/command_line.h"

namespace tavlorn {

struct EditOptions {
  std::uint32_t width = 0;  // bytes per line, 1 to 100; 0: what fits
  bool readOnly = false;
  const char* file = nullptr;
};

struct EditCommandLine {
  CommandWord word;
  EditOptions options;
};

// Reads the arguments into a command line. Does no input or output.
EditCommandLine readEditCommandLine(int argc, char* const* argv);

}  // namespace tavlorn
