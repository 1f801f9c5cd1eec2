// The option list and the version screen, written on request.
#pragma once

#include "io/channels.h"

namespace tavlorn {

// Writes the option list with `prefix` ("-" or "/", as the user typed it) in
// front of every option to `to`, then flushes it.
void printHelp(Channel& to, char prefix);

// Writes the version screen to `to`, then flushes it.
void printVersion(Channel& to);

}  // namespace tavlorn
