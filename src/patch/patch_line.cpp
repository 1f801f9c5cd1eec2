/*
 * Sorts one line by its first characters into a role, trying blank or "#", then hunk header, then
 * diff prefix, and last a plain dump line. The result's text points into the caller's line, so
 * that buffer must outlive it.
 */
#include "patch/patch_line.h"

#include <cstring>

#include "dump/decimal.h"
#include "dump/diff_prefix.h"

namespace tavlorn {

namespace {

bool isBlankLine(const char* line, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (line[i] != ' ' && line[i] != '\t') return false;
  return true;
}

}  // namespace

PatchLine classifyPatchLine(const char* line, std::size_t length,
                            bool reverse) {
  PatchLine p;
  // An empty line counts as blank, so line[0] is read only when length is at least 1.
  if (isBlankLine(line, length) || line[0] == '#') return p;
  if (looksLikeHunkHeader(line, length)) {
    p.role = LineRole::hunk;
    HunkHeaderRead read = readHunkHeader(line, length, p.hunk);
    p.hunkValid = read == HunkHeaderRead::ok;
    p.hunkPastTheEnd = read == HunkHeaderRead::pastTheEnd;
    p.column = 1;
    return p;
  }
  char sign = line[0];
  if (!isDiffPrefix(sign)) {
    p.role = LineRole::write;
    p.text = line;
    p.length = length;
    p.column = 1;
    return p;
  }
  p.sign = sign;
  // With reverse, '-' gives false != true and writes; context needs its own test, or reverse would
  // make it write too.
  bool writes = (sign == newSidePrefix) != reverse && sign != contextPrefix;
  if (length >= 6 && std::memcmp(line + 1, "size ", 5) == 0) {
    if (sign == contextPrefix) {
      p.role = LineRole::badSize;
      return p;
    }
    // "N": decimal digits only, at most 2^64 - 1.
    p.role = readDecimal(line + 6, length - 6, ~std::uint64_t{0}, p.size)
                 ? (writes ? LineRole::setSize : LineRole::expectSize)
                 : LineRole::badSize;
    // The sign is column 1 and "size " fills 2 to 6.
    p.column = 7;
    return p;
  }
  p.role = writes ? LineRole::write : LineRole::expect;
  p.diffForm = true;
  p.text = line + 1;
  p.length = length - 1;
  p.column = 2;
  return p;
}

}  // namespace tavlorn
