/*
 * Ends the run by flushing out while its file is still open, then closing that file early enough
 * for a failed close to be reported and change the code.
 */
#include "cli/process_end.h"

#include "cli/channels.h"
#include "cli/input_file.h"
#include "cli/messages.h"
#include "cli/platform.h"

namespace tavlorn {

void endRun(int code) {
  flushChannel(out);
  if (outputFile.open) {
    outputFile.open = false;
    bool closed = platform::closeFile(outputFile.handle);
    if (!closed && !out.silent && code == 0) {
      out.silent = true;
      writeText(err, writingOutputFailedMessage);
      code = 5;
    }
  }
  closeInput(inputFile);
  flushChannel(log);
  flushChannel(err);
  platform::exitProcess(code);
}

}  // namespace tavlorn
