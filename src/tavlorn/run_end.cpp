#include "tavlorn/run_end.h"

#include "io/channels.h"
#include "io/input_file.h"
#include "platform/platform.h"
#include "program/program_end.h"
#include "tavlorn/messages.h"

namespace tavlorn {

ExitCode finishRun(TavlornRun& state, ExitCode code) {
  bool lost = flushOutput();
  if (outputFile.open) {
    outputFile.open = false;
    // On a network file system or under a quota, the close is where a lost
    // write can show first.
    bool closed = platform::closeFile(outputFile.handle);
    if (!closed && !outputGone() && code == ExitCode::ok) lost = true;
  }
  if (lost) {
    writeText(err, writingOutputFailedMessage);
    code = ExitCode::outputError;
  }
  closeInput(state.input);
  return code;
}

void endRun(TavlornRun& state, ExitCode code) {
  endProgram(static_cast<int>(finishRun(state, code)));
}

}  // namespace tavlorn
