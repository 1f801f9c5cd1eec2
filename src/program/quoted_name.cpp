/*
 * Writes a file name as it stands when nothing in it needs care, or else between double quotes
 * with an escape for each byte that could break or blur the line.
 */
#include "program/quoted_name.h"

#include "dump/hex.h"

namespace tavlorn {

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool nameNeedsQuotes(const char* name) {
  if (!*name) return true;
  for (const char* p = name; *p; ++p) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // byte below 0x20.
    unsigned char c = static_cast<unsigned char>(*p);
    if (isControl(c) || c == '\\' || c == '"' || c == ' ') return true;
  }
  return false;
}

void writeFileName(Channel& channel, const char* name) {
  if (!nameNeedsQuotes(name)) {
    writeText(channel, name);
    return;
  }
  writeChar(channel, '"');
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '\n':
        writeText(channel, "\\n");
        break;
      case '\r':
        writeText(channel, "\\r");
        break;
      case '\t':
        writeText(channel, "\\t");
        break;
      case '\\':
        writeText(channel, "\\\\");
        break;
      case '"':
        writeText(channel, "\\\"");
        break;
      default:
        if (isControl(c)) {
          // Two digits even for small values, high half first: byte 0x07 becomes \x07, so the
          // escape has a fixed length.
          char escape[4] = {'\\', 'x', hexDigitChars[c >> 4],
                            hexDigitChars[c & 15]};
          writeBytes(channel, escape, sizeof escape);
        } else {
          writeChar(channel, static_cast<char>(c));
        }
    }
  }
  writeChar(channel, '"');
}

}  // namespace tavlorn
