// tavlorn-patch: writes the bytes of an edited dump back into a file, after
// checking the whole dump, or writes nothing.
#include "io/channels.h"
#include "patch/patch_options.h"
#include "patch/patch_program.h"
#include "patch/patch_run.h"
#include "platform/platform.h"
#include "program/companion.h"

int main(int argc, char** argv) {
  using namespace tavlorn;
  platform::prepareProcess();
  initChannels();
  PatchCommandLine line = readPatchCommandLine(argc, argv);
  answerCommand(patchProgram, line.word);
  const PatchOptions& o = line.options;
  // Large: in static storage, owned here.
  static PatchRun run;
  PatchExit exit = runPatch(o, run, out, err);
  if (exit == PatchExit::interrupted)
    endCompanionBySignal(platform::interruption());
  endCompanion(patchProgram, exitCodeOf(exit));
}
