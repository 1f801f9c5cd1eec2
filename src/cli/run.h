// One run of the program, from the banner to the last dump line. The run is
// the only code that ends the process: everything below it reports back with
// a status, and the run turns that into a message and an exit code.
#pragma once

namespace tavlorn {

// Runs the whole sequence and ends the process; never returns.
[[noreturn]] void run(int argc, const char* const* argv);

}  // namespace tavlorn
