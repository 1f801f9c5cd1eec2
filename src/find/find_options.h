// The command line of tavlorn-find:
//
//   tavlorn-find [OPTION]... PATTERN FILE...
//   tavlorn-find [OPTION]... -e PATTERN|-t TEXT... FILE...
//
// Short and long options in the usual style, in any order among the
// operands; "--" ends them. Without -e or -t the first operand is the
// pattern. No FILE, or "-", is standard input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "program/color.h"
#include "program/command_line.h"
#include "program/progress.h"

namespace tavlorn {

// Patterns on one command line; a hit names the pattern by its place here.
constexpr std::size_t maxPatterns = 64;

// The most lines of context around a hit (a group of lines is held whole
// until it is printed).
constexpr std::uint64_t maxContextLines = 10000;

enum class FindOutput { lines, offsets, count, quiet };
struct PatternSource {
  const char* text = "";
  bool isText = false;  // from -t: the bytes themselves, not hexadecimal
};

struct FindOptions {
  std::uint32_t width = 16;   // bytes per line, 1 to 100
  std::uint64_t context = 0;  // lines before and after each hit
  bool ignoreCase = false;    // for -t patterns
  bool limited = false;       // -m given
  std::uint64_t maxCount = 0;
  std::uint64_t from = 0;  // hits lie wholly in [from, to)
  std::uint64_t to = ~std::uint64_t{0};
  FindOutput output = FindOutput::lines;
  ColorWhen color = ColorWhen::automatic;
  ProgressWhen progress = ProgressWhen::automatic;
  PatternSource patterns[maxPatterns];
  std::size_t patternCount = 0;
  char* const* files = nullptr;  // the FILE operands; none means "-"
  int fileCount = 0;
};

struct FindCommandLine {
  CommandWord word;
  FindOptions options;
};

// Reads the arguments into line, filled in place: with its 64 patterns it is
// large, and main keeps it in static storage. Does no input or output.
void readFindCommandLine(int argc, char* const* argv, FindCommandLine& line);

}  // namespace tavlorn
