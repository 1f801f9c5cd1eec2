/*
 * Converts option values in unsigned 64-bit arithmetic, where overflow wraps instead of being
 * undefined.
 */
#include "tavlorn/number_parse.h"

#include "dump/hex.h"

namespace tavlorn {

namespace {

// Exactly these six, whatever the locale says.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

}  // namespace

std::uint64_t parseHex(const char* text) {
  std::uint64_t value = 0;
  for (; *text; ++text) {
    int digit = hexDigitValue(*text);
    // One bad character discards the digits before it: `12x` gives 0 here, but 12 in parseDecimal.
    if (digit < 0) return 0;
    value = (value << 4) + static_cast<std::uint64_t>(digit);
  }
  return value;
}

std::int64_t parseDecimal(const char* text) {
  while (isBlank(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  std::uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
  // Negating the unsigned value wraps: `-1` becomes 2^64 - 1, which the cast returns as -1.
  if (negative) value = 0u - value;
  return static_cast<std::int64_t>(value);
}

}  // namespace tavlorn
