// Hexadecimal digits both ways, as every dump line writes and reads them:
// upper case out, either case in. Header-only, so that the hot loops of the
// formatter and the parser inline them.
#pragma once

#include <cstdint>

namespace tavlorn {

constexpr char hexDigitChars[] = "0123456789ABCDEF";

// The value of each character as a hexadecimal digit, -1 for the others:
// one load per character, as a patch reads millions of them.
struct HexDigitTable {
  signed char value[256];
  constexpr HexDigitTable() : value() {
    for (int c = 0; c < 256; ++c)
      value[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                 : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                 : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                                        : -1;
  }
};
inline constexpr HexDigitTable hexDigitTable;

// The digit's value, 0 to 15, or -1 when c is no hexadecimal digit.
inline int hexDigitValue(char c) {
  return hexDigitTable.value[static_cast<unsigned char>(c)];
}

// The digits needed to write value without leading zeros: 0 for 0.
inline unsigned hexDigitCount(std::uint64_t value) {
  unsigned digits = 0;
  for (; value != 0; value >>= 4) ++digits;
  return digits;
}

}  // namespace tavlorn
