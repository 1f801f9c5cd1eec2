/*
 * Writes a dump line in one left-to-right pass, slipping the escapes in between pieces of the
 * unchanged text.
 */
#include "program/marked_line.h"

namespace tavlorn {

void writeMarkedLine(Channel& channel, const char* text, std::size_t length,
                     const MarkedColumns& columns, const bool* marks,
                     std::size_t n) {
  // Everything before this is written; marks must come in rising column order, or the unsigned
  // from - at wraps.
  std::size_t at = 0;
  auto mark = [&](std::size_t from, std::size_t count) {
    writeBytes(channel, text + at, from - at);
    writeText(channel, columns.on);
    writeBytes(channel, text + from, count);
    writeText(channel, columns.off);
    at = from + count;
  };
  // With pairsAt 10, byte 2's pair is columns 16 and 17.
  for (std::size_t i = 0; i < n; ++i)
    if (marks[i]) mark(columns.pairsAt + 3 * i, 2);
  for (std::size_t i = 0; columns.withChars && i < n; ++i)
    if (marks[i]) mark(columns.charsAt + i, 1);
  writeBytes(channel, text + at, length - at);
}

}  // namespace tavlorn
