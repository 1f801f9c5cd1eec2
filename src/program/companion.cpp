#include "program/companion.h"

#include "io/channels.h"
#include "platform/platform.h"
#include "program/option_fault.h"
#include "program/program_end.h"
#include "version.h"

namespace tavlorn {

void writeMessageStart(Channel& to, const Companion& program) {
  writeText(to, program.name);
  writeText(to, ": ");
}

void answerCommand(const Companion& program, const CommandWord& word) {
  switch (word.command) {
    case Command::run:
      return;
    case Command::help:
      writeText(out, program.help);
      break;
    case Command::version:
      writeText(out, program.name);
      writeText(out, " (" TAVLORN_PRODUCT_NAME ") " TAVLORN_VERSION_TEXT "\n");
      break;
    case Command::usageError:
      writeMessageStart(err, program);
      writeOptionFault(err, word);
      writeText(err, word.problem);
      if (*word.argument) {
        writeText(err, ": ");
        writeText(err, word.argument);
      }
      writeText(err, "\nTry '");
      writeText(err, program.name);
      writeText(err, " --help' for more information.\n");
      endCompanion(program, program.troubleCode);
  }
  endCompanion(program, program.okCode);
}

void endCompanion(const Companion& program, int code) {
  flushOutput();
  // On a network file system or under a quota, the close is where a lost
  // write can show first.
  if (!channelStopped(out) && out.handle != platform::noHandle &&
      !platform::closeFile(out.handle)) {
    out.status = platform::WriteStatus::failed;
    out.error = platform::lastError();
  }
  if (writeFailed(out)) {
    writeMessageStart(err, program);
    writeText(err, "standard output: ");
    writeText(err, platform::errorText(out.error));
    writeChar(err, '\n');
    code = program.troubleCode;
  }
  endProgram(code);
}

void endCompanionBySignal(int signal) {
  flushOutput();
  endProgramBySignal(signal);
}

}  // namespace tavlorn
