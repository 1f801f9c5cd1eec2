#include "dump/dump_reader.h"

namespace tavlorn {

namespace {

bool fill(DumpReader& reader) {
  if (reader.atEnd) return false;
  long got =
      platform::readSome(reader.handle, reader.buffer, sizeof reader.buffer);
  if (got <= 0) {
    reader.atEnd = true;
    reader.failed = got < 0;
    return false;
  }
  reader.start = 0;
  reader.end = static_cast<std::size_t>(got);
  return true;
}

bool isPrefix(char c) { return c == '-' || c == '+' || c == ' '; }

}  // namespace

void startDumpReader(DumpReader& reader, platform::Handle handle) {
  reader.handle = handle;
  reader.start = reader.end = 0;
  reader.atEnd = reader.failed = false;
  reader.number = 0;
}

bool nextDumpLine(DumpReader& reader) {
  reader.length = 0;
  reader.tooLong = false;
  reader.folded = reader.foldedAt = 0;
  bool any = false;
  // Still in the offset's leading zeros (after an optional diff prefix), and
  // whether one zero is kept already.
  bool leading = true, zeroKept = false;
  for (;;) {
    if (reader.start == reader.end && !fill(reader)) break;
    any = true;
    char c = static_cast<char>(reader.buffer[reader.start++]);
    if (c == '\n') break;
    if (leading) {
      if (c == '0' && zeroKept) {
        ++reader.folded;
        continue;
      }
      if (c == '0') {
        zeroKept = true;
        reader.foldedAt = reader.length;
      } else if (!(reader.length == 0 && isPrefix(c))) {
        leading = false;
      }
    }
    if (reader.length == sizeof reader.line) {
      reader.tooLong = true;
      continue;
    }
    reader.line[reader.length++] = c;
  }
  if (!any) return false;
  if (reader.length > 0 && reader.line[reader.length - 1] == '\r' &&
      !reader.tooLong)
    --reader.length;
  ++reader.number;
  return true;
}

std::size_t writtenColumn(const DumpReader& reader, std::size_t column) {
  return column > reader.foldedAt + 1 ? column + reader.folded : column;
}

}  // namespace tavlorn
