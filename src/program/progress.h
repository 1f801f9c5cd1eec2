// The companions' progress line: on long work, one line on standard error
// that says what the run is doing and how far it got, rewritten in place
// and erased when the run ends.
//
//   tavlorn-diff: comparing 1.2 GiB of 5.0 GiB, 1.9 GiB/s, 2 s left
//
// --progress=auto (the default) shows it when standard error is a terminal
// and standard output is not (lines written there would run through it);
// always and never say the rest. The line first shows once the run has
// gone on for half a second, and then changes at most ten times a second.
// Reporting costs a clock read; callers report once per block of work.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/channels.h"
#include "program/when_word.h"

namespace tavlorn {

using ProgressWhen = When;

struct Progress {
  bool wanted = false;       // the line may be shown at all
  Channel* to = nullptr;     // where the line shows
  const char* program = "";  // the start of the line
  const char* doing = "";    // what the run does now ("comparing")
  std::uint64_t total = 0;   // the bytes it does that to
  // On the system's monotonic clock, in milliseconds.
  std::uint64_t started = 0, phaseStarted = 0, shownAt = 0;
  bool everShown = false;
  std::size_t shownLength = 0;  // characters on the screen now
};

// Starts a run's progress on `to`: whether it may show, given `when` and
// what `to` and the run's `output` write to.
void startProgress(Progress& progress, ProgressWhen when, const char* program,
                   Channel& to, const Channel& output);

// The run starts on something new: `doing` over `total` bytes.
void progressPhase(Progress* progress, const char* doing, std::uint64_t total);

// `done` bytes of the phase's total are done: the line shows it when the
// time has come. A null progress does nothing.
void reportProgress(Progress* progress, std::uint64_t done);

// Erases the line if it is shown; the run's messages come after.
void endProgress(Progress* progress);

}  // namespace tavlorn
