#include "cli/run_end.h"

#include "cli/messages.h"
#include "io/channels.h"
#include "io/input_file.h"
#include "platform/platform.h"

namespace tavlorn {

void endRun(ExitCode code) {
  flushChannel(out);
  bool lost = outputFailed();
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
  closeInput(inputFile);
  flushChannel(log);
  flushChannel(err);
  platform::exitProcess(static_cast<int>(code));
}

}  // namespace tavlorn
