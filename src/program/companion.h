// What the companion programs share at their top: who they are, and the
// answer to a command line that asks for no run.
//
//   PROG: PROBLEM[: ARGUMENT]               a usage error, on err, then
//   Try 'PROG --help' for more information.
//   PROG (PRODUCT) VERSION                  the version line, on out
#pragma once

#include "program/command_line.h"

namespace tavlorn {

struct Companion {
  const char* name;  // the command to type, and the start of messages
  const char* help;  // the whole help text
  int okCode;        // after the help or the version
  int troubleCode;   // after a usage error, or lost output
};

// Writes "PROG: " on err, the start of each of the program's messages.
void writeMessageStart(const Companion& program);

// For anything but Command::run: shows the help, the version or the usage
// error and ends the run. Returns for Command::run.
void answerCommand(const Companion& program, const CommandWord& word);

}  // namespace tavlorn
