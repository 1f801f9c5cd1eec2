// Who tavlorn-find is, for the messages and the answers of the program layer.
#pragma once

#include "program/companion.h"

namespace tavlorn {

extern const Companion findProgram;

}  // namespace tavlorn
