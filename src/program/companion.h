// What the companion programs share at their top: who they are, and the
// answer to a command line that asks for no run.
//
//   PROG: PROBLEM[: ARGUMENT]               a usage error, on err, then
//   Try 'PROG --help' for more information.
//   PROG (PRODUCT) VERSION                  the version line, on out
//   PROG: standard output: CAUSE            a write or the close of
//                                           standard output failed
#pragma once

#include "io/channels.h"
#include "program/command_line.h"
#include "program/option_table.h"

namespace tavlorn {

struct Companion {
  const char* name;     // the command to type, and the start of messages
  const char* help;     // the whole help text
  int okCode;           // after the help or the version
  int troubleCode;      // after a usage error, or lost output
  OptionTable options;  // what its option reader reads by
};

// Writes "PROG: " on `to`, the start of each of the program's messages.
void writeMessageStart(Channel& to, const Companion& program);

// For anything but Command::run: shows the help or the version on output,
// or the usage error on messages; returns the code the run ends with (the
// ok code for Command::run, which writes nothing).
int answerWith(const Companion& program, const CommandWord& word,
               Channel& output, Channel& messages);

// answerWith on out and err, then ends the run. Returns for Command::run.
void answerCommand(const Companion& program, const CommandWord& word);

// Ends the run with code: hands over what out holds and closes standard
// output. When a write or the close failed, says so with the system's text
// for the cause and ends with the trouble code instead; a reader that went
// away is no failure, and the run ends quietly with code.
[[noreturn]] void endCompanion(const Companion& program, int code);

// Ends a run that a signal stopped by that signal, once what out holds is
// handed over, so that a shell's loop or script stops as it would have
// without the program's cleanup.
[[noreturn]] void endCompanionBySignal(int signal);

}  // namespace tavlorn
