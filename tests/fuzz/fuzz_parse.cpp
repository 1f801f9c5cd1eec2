// Fuzzes the dump-line parser: any bytes as a line never crash it and never
// give more than a line's bytes; and any line the formatter lays out, as
// written or with its trailing blanks taken, reads back to its offset and
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dump/line_format.h"
#include "dump/line_parse.h"

using namespace tavlorn;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void parseAnything(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  char known = size ? text[0] : '.';
  for (int mode = 0; mode < 4; ++mode) {
    ParsedLine line;
    parseDumpLine(text, size, mode & 1, mode & 2 ? &known : nullptr, line);
    check(!line.hexOnly.valid || line.hexOnly.count <= maxLineWidth);
    check(!line.withText.valid || line.withText.count <= maxLineWidth);
    check(line.hexOnly.valid || line.hexOnly.problem != LineProblem::none);
    check(line.withText.valid || line.withText.problem != LineProblem::none);
  }
}

void roundTrip(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return;
  DumpSettings s;
  std::uint32_t width = 1 + data[0] % maxLineWidth;
  s.replaceChar = static_cast<char>(data[1]);
  s.noCharData = data[2] & 1;
  std::uint32_t offsetWidth = data[3] % 40;
  std::uint64_t offset = 0;
  std::memcpy(&offset, data + 4, 8);
  const unsigned char* bytes = data + 12;
  std::size_t n = size - 12 < width ? size - 12 : width;
  std::size_t pad = data[2] & 2 ? 3 * (width - n) : 0;

  LineLayout layout;
  makeLineLayout(s, offsetWidth, layout);
  char text[maxLineText];
  std::size_t length = formatDumpLine(
      text, layout, offset, offsetFill(offsetWidth, offsetDigits(offset)),
      bytes, n, pad);
  --length;  // without the line feed
  // The dump around the line tells the replacement character, where it shows
  // control bytes at all; a line's bytes alone may fit two readings (bytes
  // 1E 1E shown as "00" with -r0 read like 1E 1E 00 with blanks taken).
  bool control = false;
  for (std::size_t i = 0; i < n; ++i) control = control || bytes[i] < 0x20;
  const char* known = control ? &s.replaceChar : nullptr;
  for (int form = 0; form < 2; ++form) {
    if (form == 1)
      while (length > 0 && text[length - 1] == ' ') --length;
    ParsedLine line;
    parseDumpLine(text, length, true, known, line);
    const LineReading& r = s.noCharData ? line.hexOnly : line.withText;
    check(r.valid);
    check(line.offset == offset);
    check(r.count == n && std::memcmp(line.bytes, bytes, n) == 0);
    // Without the check of the characters, the column still never counts
    // as pairs: the line reads as its own bytes, or not at all.
    ParsedLine unchecked;
    parseDumpLine(text, length, false, known, unchecked);
    const LineReading& u =
        s.noCharData ? unchecked.hexOnly : unchecked.withText;
    check(!u.valid ||
          (u.count == n && std::memcmp(unchecked.bytes, bytes, n) == 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  parseAnything(data, size);
  roundTrip(data, size);
  return 0;
}
