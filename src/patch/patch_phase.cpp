/*
 * Records the phases a run passes through and judges each step against the last one recorded.
 * startTrail has to run first, because enterPhase takes no step into an empty trail.
 */
#include "patch/patch_phase.h"

namespace tavlorn {

bool phaseMayFollow(PatchPhase from, PatchPhase next) {
  using P = PatchPhase;
  switch (from) {
    case P::opening:
      return next == P::recovering;
    case P::recovering:
      return next == P::settling;
    case P::settling:
      return next == P::relocating || next == P::checking;
    case P::relocating:
      return next == P::checking;
    case P::checking:
      return next == P::listing || next == P::journalling ||
             next == P::rebuilding || next == P::replacing;
    case P::journalling:
      return next == P::writing;
    case P::writing:
      return next == P::committing;
    case P::rebuilding:
      return next == P::replacing;
    case P::listing:
    case P::committing:
    case P::replacing:
      return false;
  }
  return false;
}

void startTrail(PhaseTrail& trail) {
  trail = PhaseTrail{};
  trail.steps[0] = PatchPhase::opening;
  trail.count = 1;
}

void enterPhase(PhaseTrail& trail, PatchPhase next) {
  // The count tests guard the array: with all 8 places used, nothing is stored past the end. A
  // refused step leaves the current phase as it was, so the next one is judged from there.
  if (trail.count == 0 || trail.count == PhaseTrail::most ||
      !phaseMayFollow(currentPhase(trail), next)) {
    trail.wrong = true;
    return;
  }
  trail.steps[trail.count++] = next;
}

PatchPhase currentPhase(const PhaseTrail& trail) {
  return trail.count == 0 ? PatchPhase::opening : trail.steps[trail.count - 1];
}

}  // namespace tavlorn
