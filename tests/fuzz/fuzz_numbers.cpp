// Fuzzes the two number conversions against plain 64-bit arithmetic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tavlorn/number_parse.h"

namespace {

std::uint32_t referenceHex(const std::string& text) {
  std::uint64_t value = 0;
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
    value = (value * 16 + digit) % (1ull << 32);
  }
  return static_cast<std::uint32_t>(value);
}

std::uint32_t referenceDecimal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() &&
         std::string(" \t\n\v\f\r").find(text[i]) != std::string::npos)
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value =
        (value * 10 + static_cast<std::uint64_t>(text[i] - '0')) % (1ull << 32);
  if (negative) value = ((1ull << 32) - value) % (1ull << 32);
  return static_cast<std::uint32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  if (tavlorn::parseHex(text.c_str()) != referenceHex(text)) std::abort();
  if (static_cast<std::uint32_t>(tavlorn::parseDecimal(text.c_str())) !=
      referenceDecimal(text))
    std::abort();
  return 0;
}
