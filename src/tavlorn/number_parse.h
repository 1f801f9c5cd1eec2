// The two text-to-number conversions of option values.
#pragma once

#include <cstdint>

namespace tavlorn {

// Hexadecimal digits, either case, nothing else, into 64 bits. Any other
// character, and an empty text, give 0; of more than 16 digits only the last
// 16 count.
std::uint64_t parseHex(const char* text);

// Leading white space, an optional sign, then decimal digits up to the first
// non-digit, into 64 bits; wraps modulo 2^64 without an overflow check. No
// digits give 0. The low 32 bits are the value modulo 2^32, which is what
// the options of 32-bit values (-w, -O) take.
std::int64_t parseDecimal(const char* text);

}  // namespace tavlorn
