/*
 * Builds a line up piece by piece. The appending functions all end in addChar, which checks the
 * room and moves the NUL along, so a full line drops whatever follows.
 */
#include "edit/line_text.h"

#include "dump/hex.h"
#include "platform/platform.h"

namespace tavlorn {

void clearText(LineText& line) {
  line.length = 0;
  line.chars[0] = '\0';
}

void addChar(LineText& line, char c) {
  // One byte stays back for the NUL, so length stops at 511.
  if (line.length + 1 >= lineTextBytes) return;
  line.chars[line.length++] = c;
  line.chars[line.length] = '\0';
}

void addText(LineText& line, const char* text) {
  while (*text) addChar(line, *text++);
}

void addShown(LineText& line, const char* text) {
  for (; *text; ++text) {
    unsigned char c = static_cast<unsigned char>(*text);
    addChar(line, c >= 0x20 && c <= 0x7E ? *text : '?');
  }
}

void addDecimal(LineText& line, std::uint64_t value) {
  // The largest 64-bit value has 20 digits. They come out lowest first and are added in reverse.
  char digits[20];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) addChar(line, digits[--n]);
}

void addHex(LineText& line, std::uint64_t value, unsigned digits) {
  unsigned needed = hexDigitCount(value);
  if (needed < digits) needed = digits;
  // A zero width still yields one digit.
  if (needed == 0) needed = 1;
  for (unsigned i = needed; i-- > 0;)
    addChar(line, hexDigitChars[(value >> (4 * i)) & 0xF]);
}

void addOffset(LineText& line, std::uint64_t value) {
  addHex(line, value, 1);
  addText(line, "h (");
  addDecimal(line, value);
  addText(line, ".)");
}

void padTo(LineText& line, std::size_t column) {
  // Without the second test a column past the buffer would loop forever, since addChar adds
  // nothing to a full line.
  while (line.length < column && line.length + 1 < lineTextBytes)
    addChar(line, ' ');
}

void addStatus(LineText& line, const Status& status) {
  // Empty until a part is written, so that a status without a name does not open with a colon.
  const char* between = "";
  if (status.name && *status.name) {
    addShown(line, status.name);
    between = ": ";
  }
  if (*textOf(status.text)) {
    addText(line, between);
    addShown(line, textOf(status.text));
    between = ": ";
  }
  if (status.error) {
    addText(line, between);
    addShown(line, platform::errorText(status.error));
  }
  if (*textOf(status.after)) {
    addText(line, "; ");
    addShown(line, textOf(status.after));
  }
}

}  // namespace tavlorn
