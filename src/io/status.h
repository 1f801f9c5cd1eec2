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
// The texts are the C library's memory, taken only for a fault: an ok
// status holds none, so that a loop that returns one per step allocates
// nothing, and a program that needs no more than the C library links no
// more for its statuses.
#pragma once

#include <cstdint>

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

// A text a status owns; none (empty) until one is set. Where the memory
// for it cannot be had, it stays as it was: the kind and the cause still
// tell.
struct StatusText {
  StatusText() = default;
  StatusText(const StatusText& other);
  StatusText(StatusText&& other) noexcept;
  StatusText& operator=(StatusText other) noexcept;
  ~StatusText();
  char* chars = nullptr;
};

struct Status {
  Fault fault = Fault::none;
  const char* name = nullptr;  // the file it is about; outlives the status
  StatusText text;             // what went wrong; empty: the cause alone
  int error = 0;               // the system's code for why; 0 when none
  StatusText after;            // what it left of the file; empty: nothing
};

inline bool ok(const Status& status) { return status.fault == Fault::none; }

// The text, "" for none.
inline const char* textOf(const StatusText& text) {
  return text.chars ? text.chars : "";
}

// Adds to the end of the text.
void appendText(StatusText& text, const char* more);
void appendNumber(StatusText& text, std::uint64_t value);

// A fault that needs no words: the top says it in its own.
inline Status statusOf(Fault fault) {
  Status status;
  status.fault = fault;
  return status;
}

// A fault about `name` (null for none).
Status failure(Fault fault, const char* name, const char* text, int error = 0);

// "TEXT: CAUSE", TEXT alone for error 0, or the cause alone for no text;
// no line end.
void writeCause(Channel& to, const Status& status);

// The status's lines as the header shows them, each after `program` and
// ": " (a null program leaves that out).
void writeStatus(Channel& to, const char* program, const Status& status);

}  // namespace tavlorn
