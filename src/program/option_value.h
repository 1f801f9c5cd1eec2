// The values of the companions' options that more than one of them reads:
// numbers, --width, --progress and --color.
//
// Each reads a value into its field. For a value it refuses it leaves the
// field as it was and returns the problem, which the usage error names with
// the value behind it ("the width is a number from 1 to 100: 0"); null when
// the value is taken.
#pragma once

#include <cstdint>

#include "program/when_word.h"

namespace tavlorn {

// A decimal number from least to most, digits only.
const char* readNumberValue(const char* text, std::uint64_t least,
                            std::uint64_t most, const char* problem,
                            std::uint64_t& value);

// --width: bytes per line, 1 to 100.
const char* readWidthValue(const char* text, std::uint32_t& width);

// --progress=auto|always|never.
const char* readProgressValue(const char* text, When& when);

// --color[=auto|always|never]; null text (--color alone) is always.
const char* readColorValue(const char* text, When& when);

}  // namespace tavlorn
