// The two text-to-number conversions of option values.
#pragma once

#include <cstdint>

namespace tavlorn {

// Hexadecimal digits, either case, nothing else. Any other character, and an
// empty text, give 0; of more than eight digits only the last eight count.
std::uint32_t parseHex(const char* text);

// Leading white space, an optional sign, then decimal digits up to the first
// non-digit; wraps modulo 2^32 without an overflow check. No digits give 0.
std::int32_t parseDecimal(const char* text);

}  // namespace tavlorn
