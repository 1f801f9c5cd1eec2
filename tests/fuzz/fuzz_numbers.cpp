// Fuzzes the two number conversions against wider arithmetic: 128 bits cut
// to 64, and for the 32-bit options the value modulo 2^32.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tavlorn/number_parse.h"

namespace {

using Wide = unsigned __int128;
// 2^64 itself needs 65 bits, so it has to be a Wide; as a std::uint64_t it would wrap to 0.
constexpr Wide two64 = static_cast<Wide>(1) << 64;

// One character that is no hex digit makes the whole result 0, even after good digits: "1F" gives
// 31, "1Fg" gives 0, and so does empty text.
std::uint64_t referenceHex(const std::string& text) {
  Wide value = 0;
  for (unsigned char c : text) {
    std::uint64_t digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return 0;
    // The value is below 2^64 before each step, so times 16 it still fits 128 bits; a 17th digit
    // pushes the first one out.
    value = (value * 16 + digit) % two64;
  }
  return static_cast<std::uint64_t>(value);
}

// Modulo `base`: 2^32 or 2^64.
std::uint64_t referenceDecimal(const std::string& text, Wide base) {
  std::size_t i = 0;
  while (i < text.size() &&
         std::string(" \t\n\v\f\r").find(text[i]) != std::string::npos)
    ++i;
  bool negative = false;
  // Takes one sign at most: "+-5" stops at the second and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  Wide value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = (value * 10 + static_cast<Wide>(text[i] - '0')) % base;
  // The outer remainder keeps "-0" at 0; without it the 32-bit case would return 2^32, which no
  // 32-bit value equals.
  if (negative) value = (base - value) % base;
  return static_cast<std::uint64_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  if (tavlorn::parseHex(text.c_str()) != referenceHex(text)) std::abort();
  std::int64_t decimal = tavlorn::parseDecimal(text.c_str());
  // One parse answers for both widths: "-1" must give 2^64 - 1, and its low half 2^32 - 1.
  if (static_cast<std::uint64_t>(decimal) != referenceDecimal(text, two64) ||
      static_cast<std::uint32_t>(decimal) !=
          referenceDecimal(text, static_cast<Wide>(1) << 32))
    std::abort();
  return 0;
}
