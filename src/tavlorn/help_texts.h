// The option list and the version screen, written to out on request.
#pragma once

namespace tavlorn {

// Writes the option list with `prefix` ("-" or "/", as the user typed it) in
// front of every option, then flushes out.
void printHelp(char prefix);

// Writes the version screen, then flushes out.
void printVersion();

}  // namespace tavlorn
