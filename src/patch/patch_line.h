// What one line of a dump or a diff asks for:
//
//   (blank) or "#..."       nothing
//   dump line               plain: its bytes are written
//   "-" dump line           the old side of a diff: expected
//   "+" dump line           the new side: written
//   " " dump line           context: expected
//   "-size N" / "+size N"   the old size expected / the new size set
//
// With reverse, "-" and "+" swap roles, and so do the two size lines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlorn {

enum class LineRole {
  nothing,
  write,
  expect,
  expectSize,
  setSize,
  badSize,  // a size line whose number is not a decimal number
};

struct PatchLine {
  LineRole role = LineRole::nothing;
  bool diffForm = false;       // prefixed: always with the character column
  const char* text = nullptr;  // the dump line, after the prefix
  std::size_t length = 0;
  std::size_t column = 0;  // column of text[0] in the line, from 1
  std::uint64_t size = 0;  // for the size lines
};

PatchLine classifyPatchLine(const char* line, std::size_t length, bool reverse);

}  // namespace tavlorn
