/*
 * Flushes the log and error channels before either kind of exit; out is flushed apart, so its loss
 * can still decide the code.
 */
#include "program/program_end.h"

#include "io/channels.h"
#include "platform/platform.h"

namespace tavlorn {

bool flushOutput() {
  flushChannel(out);
  return writeFailed(out);
}

void endProgram(int code) {
  flushChannel(log);
  flushChannel(err);
  platform::exitProcess(code);
}

void endProgramBySignal(int signal) {
  flushChannel(log);
  flushChannel(err);
  platform::exitProcessBySignal(signal);
}

}  // namespace tavlorn
