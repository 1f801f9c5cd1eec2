/*
 * Turns a hunk header into its text line and back. Writing runs a cursor through the caller's
 * buffer with no bounds check, each helper returning the place where the next one starts. Reading
 * moves an index through the line the same way, span by span, and judges the form before the size
 * of the numbers, so an oversized header is told apart from a line that is none.
 */
#include "dump/hunk_header.h"

#include <cstring>

#include "dump/decimal.h"
#include "dump/hex.h"

namespace tavlorn {

namespace {

// Width is a minimum: 1A2 at width 8 gives 000001A2, while at width 2 all three digits are still
// written.
char* writeHex(char* at, std::uint64_t value, std::uint32_t width) {
  unsigned digits = hexDigitCount(value);
  if (digits == 0) digits = 1;
  for (std::uint32_t i = digits; i < width; ++i) *at++ = '0';
  for (unsigned i = digits; i-- > 0;)
    *at++ = hexDigitChars[(value >> (4 * i)) & 0xF];
  return at;
}

char* writeDecimalText(char* at, std::uint64_t value) {
  // 2^64 - 1 has 20 decimal digits; they come out lowest first and are copied back reversed.
  char digits[20];
  unsigned n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *at++ = digits[--n];
  return at;
}

char* writeSpan(char* at, char sign, const HunkSpan& span,
                std::uint32_t width) {
  *at++ = sign;
  at = writeHex(at, span.start, width);
  *at++ = 'h';
  *at++ = ',';
  return writeDecimalText(at, span.length);
}

// Reads "SIGN HEX+ h, DEC" at text[at...]; moves at past it. A span of
// the right form whose numbers pass 2^64 - 1 sets `tooFar` and reads on,
// so that the whole line can still be told a header.
bool readSpan(const char* text, std::size_t length, std::size_t& at, char sign,
              HunkSpan& span, bool& tooFar) {
  if (at >= length || text[at] != sign) return false;
  ++at;
  std::size_t first = at;
  while (at < length && text[at] == '0') ++at;
  std::uint64_t value = 0;
  unsigned digits = 0;
  for (; at < length && hexDigitValue(text[at]) >= 0; ++at, ++digits) {
    // Leading zeros are skipped above, so only a 17th significant digit sets this; value has then
    // lost its top bits.
    if (digits == 16) tooFar = true;
    value = value << 4 | static_cast<unsigned>(hexDigitValue(text[at]));
  }
  if (at == first || at + 2 > length || text[at] != 'h' || text[at + 1] != ',')
    return false;
  at += 2;
  std::size_t digitsAt = at;
  while (at < length && text[at] >= '0' && text[at] <= '9') ++at;
  if (at == digitsAt) return false;
  std::uint64_t count = 0;
  // Digits alone fail to read only by passing 2^64 - 1.
  if (!readDecimal(text + digitsAt, at - digitsAt, ~std::uint64_t{0}, count) ||
      count > ~std::uint64_t{0} - value)
    tooFar = true;
  span.start = value;
  span.length = count;
  return true;
}

}  // namespace

std::size_t formatHunkHeader(char* text, const HunkHeader& header,
                             std::uint32_t offsetWidth) {
  char* at = text;
  *at++ = '@';
  *at++ = '@';
  *at++ = ' ';
  at = writeSpan(at, '-', header.oldSpan, offsetWidth);
  *at++ = ' ';
  at = writeSpan(at, '+', header.newSpan, offsetWidth);
  // Four bytes leave out the terminating null, so callers must go by the returned length.
  std::memcpy(at, " @@\n", 4);
  at += 4;
  return static_cast<std::size_t>(at - text);
}

HunkHeaderRead readHunkHeader(const char* line, std::size_t length,
                              HunkHeader& header) {
  while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t'))
    --length;
  const HunkHeaderRead no = HunkHeaderRead::notHeader;
  if (length < 3 || std::memcmp(line, "@@ ", 3) != 0) return no;
  std::size_t at = 3;
  // Filled locally so that the caller's header stays untouched on every failure.
  HunkHeader h;
  bool tooFar = false;
  if (!readSpan(line, length, at, '-', h.oldSpan, tooFar)) return no;
  if (at >= length || line[at] != ' ') return no;
  ++at;
  if (!readSpan(line, length, at, '+', h.newSpan, tooFar)) return no;
  // readSpan never moves at past length, so the subtraction cannot wrap.
  if (length - at != 3 || std::memcmp(line + at, " @@", 3) != 0) return no;
  if (tooFar) return HunkHeaderRead::pastTheEnd;
  header = h;
  return HunkHeaderRead::ok;
}

bool parseHunkHeader(const char* line, std::size_t length, HunkHeader& header) {
  return readHunkHeader(line, length, header) == HunkHeaderRead::ok;
}

}  // namespace tavlorn
