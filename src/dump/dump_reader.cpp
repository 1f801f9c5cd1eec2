#include "dump/dump_reader.h"

#include <cstring>

#include "dump/diff_prefix.h"

namespace tavlorn {

namespace {

bool fill(DumpReader& reader) {
  if (reader.atEnd) return false;
  std::size_t n = 0;
  while (n < sizeof reader.buffer) {
    long got = platform::readSome(reader.handle, reader.buffer + n,
                                  sizeof reader.buffer - n);
    if (got <= 0) {
      reader.atEnd = true;
      reader.failed = got < 0;
      break;
    }
    n += static_cast<std::size_t>(got);
  }
  if (n == 0 || reader.failed) return false;
  if (reader.watch) reader.watch(reader.watchContext, reader.buffer, n);
  reader.start = 0;
  reader.end = n;
  return true;
}

// Copies n bytes of the line, or notes that they do not fit.
void keep(DumpReader& reader, const unsigned char* bytes, std::size_t n) {
  std::size_t room = sizeof reader.line - reader.length;
  if (n > room) {
    reader.tooLong = true;
    n = room;
  }
  std::memcpy(reader.line + reader.length, bytes, n);
  reader.length += n;
}

// Before the first line: a byte-order mark of UTF-8 is skipped; one of
// UTF-16, or a first character followed by a zero byte, tells UTF-16.
void readStart(DumpReader& reader) {
  if (reader.start == reader.end && !fill(reader)) return;
  const unsigned char* b = reader.buffer + reader.start;
  std::size_t n = reader.end - reader.start;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    reader.start += 3;
    reader.skipped = 3;
  }
  reader.utf16 =
      n >= 2 &&
      ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF) ||
       (b[0] != 0 && b[1] == 0) || (b[0] == 0 && b[1] != 0));
}

}  // namespace

void startDumpReader(DumpReader& reader, platform::Handle handle) {
  reader.handle = handle;
  reader.start = reader.end = 0;
  reader.atEnd = reader.failed = false;
  reader.number = 0;
  reader.utf16 = false;
}

bool nextDumpLine(DumpReader& reader) {
  reader.length = 0;
  reader.tooLong = false;
  reader.folded = reader.foldedAt = 0;
  reader.skipped = 0;
  if (reader.number == 0) readStart(reader);
  bool any = false;
  // The head of the line, a byte at a time: an optional diff prefix, then
  // the offset's leading zeros, of which one is kept.
  bool leading = true, zeroKept = false;
  for (;;) {
    if (reader.start == reader.end && !fill(reader)) break;
    any = true;
    if (leading) {
      char c = static_cast<char>(reader.buffer[reader.start]);
      if (c == '0' && zeroKept) {
        ++reader.start;
        ++reader.folded;
        continue;
      }
      if (c == '0') {
        zeroKept = true;
        reader.foldedAt = reader.length;
      } else if (!(reader.length == 0 && isDiffPrefix(c))) {
        leading = false;
      }
      if (c != '\n' && (leading || c == '0')) {
        keep(reader, reader.buffer + reader.start++, 1);
        continue;
      }
      leading = false;
    }
    // The rest up to the line feed, a block at a time.
    const unsigned char* from = reader.buffer + reader.start;
    std::size_t left = reader.end - reader.start;
    const void* feed = std::memchr(from, '\n', left);
    std::size_t n = feed ? static_cast<std::size_t>(
                               static_cast<const unsigned char*>(feed) - from)
                         : left;
    keep(reader, from, n);
    reader.start += n;
    if (feed) {
      ++reader.start;
      break;
    }
  }
  if (!any) return false;
  if (reader.length > 0 && reader.line[reader.length - 1] == '\r' &&
      !reader.tooLong)
    --reader.length;
  if (reader.length > maxDumpLine) {
    reader.tooLong = true;
    reader.length = maxDumpLine;
  }
  ++reader.number;
  return true;
}

std::size_t writtenColumn(const DumpReader& reader, std::size_t column) {
  std::size_t written =
      column > reader.foldedAt + 1 ? column + reader.folded : column;
  return written + reader.skipped;
}

}  // namespace tavlorn
