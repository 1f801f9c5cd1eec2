// The one way a run ends, after a complete dump or at any error.
#pragma once

#include "tavlorn/exit_codes.h"

namespace tavlorn {

// Releases the run's objects in the reverse order of their start-up (the
// output file, the input file, then log, out and err hand over what they
// hold) and ends the process.
//
// Output that was lost on the way is reported here, once, with "Error: Writing
// output failed" and exit code 5, whatever `code` says: a failed write on out
// at any time, or a failed close of the output file on a run that would have
// succeeded. A reader that went away is no loss.
[[noreturn]] void endRun(ExitCode code);

}  // namespace tavlorn
