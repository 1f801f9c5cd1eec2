// The one way a run ends, after a complete dump or at any error.
#pragma once

namespace tavlorn {

// Releases the run's objects in the reverse order of their start-up (the
// output file, the input file, then log, out and err hand over what they
// hold) and ends the process with the exit code. A failed close of the output
// file turns a successful run into exit code 5.
[[noreturn]] void endRun(int code);

}  // namespace tavlorn
