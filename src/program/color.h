// The companions' --color option: when their output is coloured.
//
//   --color, --color=always   always
//   --color=never             never
//   --color=auto (default)    on a terminal, unless NO_COLOR is set and not
//                             empty
#pragma once

#include "program/when_word.h"

namespace tavlorn {

using ColorWhen = When;

// Reads the option's value (null for --color alone); false for another.
bool readColorWhen(const char* value, ColorWhen& when);

// Whether to colour standard output, and makes a console show colour where
// it must be told to.
bool wantColor(ColorWhen when);

}  // namespace tavlorn
