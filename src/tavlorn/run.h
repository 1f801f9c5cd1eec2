// One run of the program, from the banner to the last dump line. Everything
// below the run reports back with a status, and the run turns that into a
// message and an exit code; main hands the code to endRun.
#pragma once

#include "tavlorn/exit_codes.h"

namespace tavlorn {

// Runs the whole sequence and returns how the run ends.
ExitCode run(int argc, const char* const* argv);

}  // namespace tavlorn
