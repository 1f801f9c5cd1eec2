// Reads unsigned decimal numbers from outside input (the size lines of a
// dump, the values of options) without ever wrapping: a value past the
// limit is refused, however many digits it has.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlorn {

// Reads the `length` characters at text as a decimal number: digits only,
// leading zeros allowed, at least one digit, at most `most`. False, with
// value untouched, for anything else.
bool readDecimal(const char* text, std::size_t length, std::uint64_t most,
                 std::uint64_t& value);

}  // namespace tavlorn
