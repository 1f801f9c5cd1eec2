// tavlorn-find: finds byte patterns in files and shows each hit as dump
// lines that a person can edit and tavlorn-patch can write back.
#include "find/find_options.h"
#include "find/find_program.h"
#include "find/find_run.h"
#include "io/channels.h"
#include "platform/platform.h"
#include "program/companion.h"

int main(int argc, char** argv) {
  using namespace tavlorn;
  platform::prepareProcess();
  initChannels();
  static FindCommandLine line;
  static FindRun run;
  readFindCommandLine(argc, argv, line);
  answerCommand(findProgram, line.word);
  endCompanion(findProgram,
               static_cast<int>(runFind(run, line.options, out, err)));
}
