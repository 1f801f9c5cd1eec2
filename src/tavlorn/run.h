// One run of the program, from the banner to the last dump line. Everything
// below the run reports back with a status, and the run turns that into a
// message and an exit code; main hands the code to endRun.
#pragma once

#include "io/channels.h"
#include "io/input_file.h"
#include "tavlorn/exit_codes.h"

namespace tavlorn {

// What a run works in. Large (the input's buffer): the caller keeps it out
// of the stack, main in static storage; a run starts it afresh, and
// finishRun (run_end.h) lets go of it.
struct TavlornRun {
  InputFile input;
  OutputFile outputFile;  // -o's file, which output then writes to
  // Where the run writes: the dump, the messages and the banner. The
  // caller points them at its channels before the run.
  Channel* output = nullptr;
  Channel* messages = nullptr;
  Channel* banner = nullptr;
};

// Runs the whole sequence and returns how the run ends.
ExitCode run(TavlornRun& state, int argc, const char* const* argv);

}  // namespace tavlorn
