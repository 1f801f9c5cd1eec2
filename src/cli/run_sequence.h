// One run of the program, from the banner to the last dump line.
#pragma once

namespace tavlorn {

// Runs the whole sequence and ends the process; never returns.
[[noreturn]] void runTavlorn(int argc, const char* const* argv);

}  // namespace tavlorn
