// tavlorn-diff: shows where two files differ as dump lines that a person can
// read and tavlorn-patch can apply.
#include "diff/diff_options.h"
#include "diff/diff_program.h"
#include "diff/diff_run.h"
#include "io/channels.h"
#include "platform/platform.h"
#include "program/companion.h"

int main(int argc, char** argv) {
  using namespace tavlorn;
  platform::prepareProcess();
  initChannels();
  DiffCommandLine line = readDiffCommandLine(argc, argv);
  answerCommand(diffProgram, line.word);
  // Large: in static storage, owned here.
  static DiffRun run;
  endCompanion(diffProgram,
               static_cast<int>(runDiff(line.options, run, out, err)));
}
