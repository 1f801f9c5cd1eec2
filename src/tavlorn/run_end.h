// The one way a run ends, after a complete dump or at any error.
#pragma once

#include "tavlorn/exit_codes.h"
#include "tavlorn/run.h"

namespace tavlorn {

// Releases the run's objects in the reverse order of their start-up: the
// run's output hands over what it holds, then the output file (the output
// points at its stream again) and the input file are closed. Returns how the
// run ends.
//
// Output that was lost on the way is reported here, once, with "Error: Writing
// output failed" and exit code 5, whatever `code` says: a failed write on the
// output at any time, or a failed close of the output file on a run that
// would have succeeded. A reader that went away is no loss.
ExitCode finishRun(TavlornRun& state, ExitCode code);

// finishRun, then log and err hand over what they hold and the process
// ends with the run's code.
[[noreturn]] void endRun(TavlornRun& state, ExitCode code);

}  // namespace tavlorn
