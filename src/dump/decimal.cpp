/*
 * Builds the number left to right in a local, testing the limit before each digit is added.
 */
#include "dump/decimal.h"

namespace tavlorn {

bool readDecimal(const char* text, std::size_t length, std::uint64_t most,
                 std::uint64_t& value) {
  if (length == 0) return false;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Testing digit first keeps most - digit from wrapping; with most 255 and v 25, digit 5 passes
    // (250 / 10 = 25), 6 fails (249 / 10 = 24).
    std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // v * 10 + digit > most, asked without computing it.
    if (digit > most || v > (most - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

}  // namespace tavlorn
