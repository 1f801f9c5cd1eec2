// One line of text for the screen, laid out in place: the status line, a
// message, a line of the inspector. A fixed buffer, so that laying out a
// line allocates nothing; what does not fit is cut, and the text always
// ends with a NUL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/status.h"

namespace tavlorn {

constexpr std::size_t lineTextBytes = 512;

struct LineText {
  char chars[lineTextBytes] = {};
  std::size_t length = 0;
};

void clearText(LineText& line);
void addText(LineText& line, const char* text);
void addChar(LineText& line, char c);
// Bytes of the outside world (a file name): anything but printable ASCII
// as '?', so that it cannot act on the terminal.
void addShown(LineText& line, const char* text);
void addDecimal(LineText& line, std::uint64_t value);
// At least `digits` upper-case hexadecimal digits.
void addHex(LineText& line, std::uint64_t value, unsigned digits);
// An offset as the editor writes them: "1F2Ah (7978.)".
void addOffset(LineText& line, std::uint64_t value);
// Blanks up to `column`.
void padTo(LineText& line, std::size_t column);
// A fault as "NAME: TEXT: CAUSE", the parts it has.
void addStatus(LineText& line, const Status& status);

}  // namespace tavlorn
