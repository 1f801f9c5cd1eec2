// Unsigned numbers as text, for messages: decimal, or 0x and upper-case
// hexadecimal digits.
#pragma once

#include <cstdint>

namespace tavlorn {

// Room for any 64-bit value in either form, with the terminating zero.
constexpr unsigned numberTextSize = 24;

// Writes value into text (numberTextSize chars of room), zero-terminated;
// returns text.
char* numberText(char* text, std::uint64_t value, bool hex);

}  // namespace tavlorn
