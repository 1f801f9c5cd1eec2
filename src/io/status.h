// How a step below a program's top says that it could not do its job: a
// Status, ok or a fault of one kind, with the file it is about, what went
// wrong and the system's reason. A step returns one, or keeps the first in
// the state it works on when it is asked again and again (a reader, a
// scan); it prints nothing. The program's top reports it once, in its own
// program's words, and picks the exit code from the kind.
//
//   PROG: NAME: TEXT: CAUSE     writeStatus; an empty part is left out
//   PROG: NAME: AFTER           then, when the fault left NAME in a state
//                               worth saying (AFTER carries its own cause)
//
// An ok status holds no text, so that a loop that returns one per step
// allocates nothing.
#pragma once

#include <string>

#include "io/channels.h"

namespace tavlorn {

enum class Fault {
  none,         // ok
  badValue,     // a value or a line the user gave cannot be used as it is
  outOfRange,   // a value lies past what the input holds
  cannotRead,   // a file cannot be opened, read, or read to its end
  cannotWrite,  // a file cannot be made, written, resized or flushed
  changed,      // an input changed (or was replaced) while it was read
  noMemory,     // the memory a step needs cannot be had
  outputGone,   // the output's reader went away: the run ends, no failure
  interrupted,  // a signal stopped the run
};

struct Status {
  Fault fault = Fault::none;
  const char* name = nullptr;  // the file it is about; outlives the status
  std::string text;            // what went wrong; empty: the cause alone
  int error = 0;               // the system's code for why; 0 when none
  std::string after;           // what it left of the file; empty: nothing
};

inline bool ok(const Status& status) { return status.fault == Fault::none; }

// A fault that needs no words: the top says it in its own.
inline Status statusOf(Fault fault) {
  Status status;
  status.fault = fault;
  return status;
}

// A fault about `name` (null for none).
Status failure(Fault fault, const char* name, std::string text, int error = 0);

// TEXT: CAUSE, or TEXT alone for error 0, or the cause alone for no text.
std::string withCause(std::string text, int error);

// The status's lines as the header shows them, each after `program` and
// ": " (a null program leaves that out).
void writeStatus(Channel& to, const char* program, const Status& status);

}  // namespace tavlorn
