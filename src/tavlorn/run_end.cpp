#include "tavlorn/run_end.h"

#include "io/channels.h"
#include "io/input_file.h"
#include "platform/platform.h"
#include "program/program_end.h"
#include "tavlorn/messages.h"

namespace tavlorn {

ExitCode finishRun(TavlornRun& state, ExitCode code) {
  Channel& output = *state.output;
  flushChannel(output);
  bool lost = writeFailed(output);
  // On a network file system or under a quota, the close is where a lost
  // write can show first.
  if (!closeRedirect(output, state.outputFile) && !readerGone(output) &&
      code == ExitCode::ok)
    lost = true;
  if (lost) {
    writeText(*state.messages, writingOutputFailedMessage);
    code = ExitCode::outputError;
  }
  closeInput(state.input);
  return code;
}

void endRun(TavlornRun& state, ExitCode code) {
  endProgram(static_cast<int>(finishRun(state, code)));
}

}  // namespace tavlorn
