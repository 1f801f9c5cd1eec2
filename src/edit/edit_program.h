// Who tavlorn-edit is, for the messages and the answers of the program
// layer, and how its runs end.
#pragma once

#include "program/companion.h"

namespace tavlorn {

enum class EditExit {
  done = 0,       // saved, or nothing to save
  discarded = 1,  // quit with unsaved changes, as asked
  trouble = 2,    // bad usage, no terminal, a file that cannot be opened
};

extern const Companion editProgram;

}  // namespace tavlorn
