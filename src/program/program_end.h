// How every program's run ends. A program's top decides the exit code; this
// is where the process's channels hand over what they hold and the process
// ends.
//
// Output lost on the way (a failed write on out; a reader that went away is
// no loss) must never end a run as a success: flushOutput tells the top so,
// and the top says what it means for its own exit codes.
#pragma once

namespace tavlorn {

// Hands over what out holds; true when output was lost, now or earlier.
bool flushOutput();

// Hands over what log and err hold, then ends the process with code.
[[noreturn]] void endProgram(int code);

// The same, ending the process by the signal that stopped the run.
[[noreturn]] void endProgramBySignal(int signal);

}  // namespace tavlorn
