// What one line of a dump or a diff asks for:
//
//   (blank) or "#..."       nothing
//   dump line               plain: its bytes are written
//   "-" dump line           the old side of a diff: expected
//   "+" dump line           the new side: written
//   " " dump line           context: expected
//   "-size N" / "+size N"   the old size expected / the new size set
//   "@@ -A,M +B,N @@"       a hunk: OLD's bytes [A, A + M) become NEW's
//                           [B, B + N)
//
// With reverse, "-" and "+" swap roles, and so do the two size lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/hunk_header.h"

namespace tavlorn {

enum class LineRole {
  nothing,
  write,
  expect,
  expectSize,
  setSize,
  badSize,  // a size line whose number is not a decimal number
  hunk,     // a hunk header; `hunkValid` says whether it reads as one
};

struct PatchLine {
  LineRole role = LineRole::nothing;
  bool diffForm = false;       // prefixed: always with the character column
  const char* text = nullptr;  // the dump line, after the prefix
  std::size_t length = 0;
  std::size_t column = 0;  // column of text[0] in the line, from 1
  std::uint64_t size = 0;  // for the size lines
  char sign = '\0';        // the diff prefix; '\0' for a plain line
  bool hunkValid = false;
  bool hunkPastTheEnd = false;  // in the form, but its numbers pass 2^64 - 1
  HunkHeader hunk;              // as written: OLD's span, then NEW's
};

PatchLine classifyPatchLine(const char* line, std::size_t length, bool reverse);

}  // namespace tavlorn
