// The phases of a run of tavlorn-patch, as a small state machine. A run
// goes through them in this order, skipping what it does not need, and may
// end in any of them (a refusal, a failure, a signal); what FILE is then is
// what its phase promises:
//
//   phase        what happens                              FILE if it ends here
//   opening      FILE opened and locked, or found missing  as it was
//   recovering   a journal of FILE looked for; one proven  as before the patch
//                FILE's is played back                     that was cut short
//   settling     pass 1: how the dump's lines read         as it was
//   relocating   --relocate: where each hunk's bytes are   as it was
//                in FILE now
//   checking     pass 2: every line and expectation; a     as it was; a new
//                new FILE is staged meanwhile              FILE not made
//   listing      --dry-run: what would be written          as it was
//   journalling  the old bytes under every write, flushed  as it was
//   writing      FILE resized and written in place, and    as it was (the
//                flushed                                   journal played back)
//   committing   the journal removed, its folder flushed   new; as it was, put
//                                                          back, when the
//                                                          journal stays
//   rebuilding   a diff of hunks: FILE's new bytes into a  as it was
//                staged file beside it
//   replacing    the staged file sealed and renamed over   as it was, or new
//                FILE (or to a new FILE's name)
//
// The steps it allows:
//
//   opening -> recovering -> settling -> checking -> listing
//                            settling -> relocating -> checking
//                                                 -> journalling -> writing
//                                                    -> committing
//                                                 -> rebuilding -> replacing
//                                                 -> replacing (a new FILE)
//
// The journal's own invariants, which the journalling, writing and
// committing phases keep, are in journal.h.
#pragma once

#include <cstddef>

namespace tavlorn {

enum class PatchPhase {
  opening,
  recovering,
  settling,
  relocating,
  checking,
  listing,
  journalling,
  writing,
  committing,
  rebuilding,
  replacing,
};

// The phases a run went through, in order.
struct PhaseTrail {
  static constexpr std::size_t most = 8;  // the longest path above
  PatchPhase steps[most] = {};
  std::size_t count = 0;
  bool wrong = false;  // a step the machine does not allow was taken
};

// True when `next` may follow `from`.
bool phaseMayFollow(PatchPhase from, PatchPhase next);

// Forgets an earlier run's phases.
void startTrail(PhaseTrail& trail);

// The run enters `next`. A step the machine does not allow marks the trail
// wrong, for the tests to find, and the run goes on as it would have.
void enterPhase(PhaseTrail& trail, PatchPhase next);

// The phase the run is in; opening before the first step.
PatchPhase currentPhase(const PhaseTrail& trail);

}  // namespace tavlorn
