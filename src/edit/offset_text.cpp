/*
 * Turns typed text into a value and a direction, then into a position. readOffsetText strips
 * blanks and a sign, picks the decimal or hexadecimal reader by the text's ending or prefix, and
 * passes on the reader's fixed message or null. offsetTarget then applies the result to the
 * cursor, keeping it in range.
 */
#include "edit/offset_text.h"

#include <cstddef>
#include <cstring>

#include "dump/hex.h"

namespace tavlorn {

namespace {

constexpr char badOffset[] =
    "an offset is hexadecimal (1F2A, 0x1F2A, 1F2Ah), or decimal ending in "
    "\".\" or K, M, G, T";
constexpr char tooLarge[] = "the offset is too large";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The power of 1024 that a suffix stands for, 0 for none.
unsigned suffixPower(char c) {
  switch (c) {
    case 'k':
    case 'K':
      return 1;
    case 'm':
    case 'M':
      return 2;
    case 'g':
    case 'G':
      return 3;
    case 't':
    case 'T':
      return 4;
    default:
      return 0;
  }
}

const char* readDecimal(const char* text, std::size_t n, unsigned power,
                        std::uint64_t& value) {
  if (n == 0) return badOffset;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return badOffset;
    unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Tested before multiplying, which would wrap: at 1844674407370955161 a next digit of 5 still
    // fits and a 6 is refused.
    if (v > (~std::uint64_t{0} - digit) / 10) return tooLarge;
    v = v * 10 + digit;
  }
  for (unsigned i = 0; i < power; ++i) {
    // The top ten bits must be clear or the shift would lose them. 16M takes two rounds: 16,
    // 16384, 16777216.
    if (v > ~std::uint64_t{0} >> 10) return tooLarge;
    v <<= 10;
  }
  value = v;
  return nullptr;
}

const char* readHex(const char* text, std::size_t n, std::uint64_t& value) {
  if (n == 0) return badOffset;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int digit = hexDigitValue(text[i]);
    if (digit < 0) return badOffset;
    // A set top nibble would be shifted out. Testing the value, not the digit count, lets leading
    // zeros pass.
    if ((v >> 60) != 0) return tooLarge;
    v = v << 4 | static_cast<unsigned>(digit);
  }
  value = v;
  return nullptr;
}

}  // namespace

const char* readOffsetText(const char* text, OffsetText& offset) {
  while (isBlank(*text)) ++text;
  std::size_t n = std::strlen(text);
  while (n > 0 && isBlank(text[n - 1])) --n;
  // Filled apart from the caller's offset, which stays untouched when the text is refused.
  OffsetText read;
  if (n > 0 && (text[0] == '+' || text[0] == '-')) {
    read.move = text[0] == '+' ? OffsetMove::forward : OffsetMove::back;
    ++text;
    --n;
  }
  // The decimal endings are no hexadecimal digits, so testing them first misreads no plain
  // hexadecimal number; 0x10K goes to readDecimal, which refuses the x.
  const char* problem = nullptr;
  if (n == 0) {
    problem = badOffset;
  } else if (text[n - 1] == '.') {
    problem = readDecimal(text, n - 1, 0, read.value);
  } else if (unsigned power = suffixPower(text[n - 1])) {
    problem = readDecimal(text, n - 1, power, read.value);
  } else if (n >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    problem = readHex(text + 2, n - 2, read.value);
  } else if (text[n - 1] == 'h' || text[n - 1] == 'H') {
    problem = readHex(text, n - 1, read.value);
  } else {
    problem = readHex(text, n, read.value);
  }
  if (problem) return problem;
  offset = read;
  return nullptr;
}

std::uint64_t offsetTarget(const OffsetText& offset, std::uint64_t cursor,
                           std::uint64_t last, bool& outside) {
  outside = false;
  std::uint64_t target = offset.value;
  if (offset.move == OffsetMove::forward) {
    // Compared by subtraction, since the sum itself could wrap round to a small offset that looks
    // valid.
    if (offset.value > ~std::uint64_t{0} - cursor) {
      outside = true;
      return last;
    }
    target = cursor + offset.value;
  } else if (offset.move == OffsetMove::back) {
    if (offset.value > cursor) {
      outside = true;
      return 0;
    }
    target = cursor - offset.value;
  }
  // With the cursor at 5 and last at 12, +10 gives 15 and comes back as 12.
  if (target > last) {
    outside = true;
    return last;
  }
  return target;
}

}  // namespace tavlorn
