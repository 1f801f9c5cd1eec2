/*
 * Answers a command line that asks for no run and ends the program with the right exit code.
 * answerCommand passes the code from answerWith to endCompanion, which hands over the output and
 * closes it before the process ends. The state they share is the out channel, whose status decides
 * whether that code stands.
 */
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

int answerWith(const Companion& program, const CommandWord& word,
               Channel& output, Channel& messages) {
  switch (word.command) {
    case Command::run:
      break;
    case Command::help:
      writeText(output, program.help);
      break;
    case Command::version:
      writeText(output, program.name);
      writeText(output,
                " (" TAVLORN_PRODUCT_NAME ") " TAVLORN_VERSION_TEXT "\n");
      break;
    case Command::usageError:
      writeMessageStart(messages, program);
      writeOptionFault(messages, word);
      writeText(messages, word.problem);
      if (*word.argument) {
        writeText(messages, ": ");
        writeText(messages, word.argument);
      }
      writeText(messages, "\nTry '");
      writeText(messages, program.name);
      writeText(messages, " --help' for more information.\n");
      return program.troubleCode;
  }
  return program.okCode;
}

void answerCommand(const Companion& program, const CommandWord& word) {
  if (word.command == Command::run) return;
  endCompanion(program, answerWith(program, word, out, err));
}

void endCompanion(const Companion& program, int code) {
  // Comes before the close, since bytes still held in the channel could not be written afterwards.
  flushOutput();
  // On a network file system or under a quota, the close is where a lost
  // write can show first.
  if (!channelStopped(out) && out.handle != platform::noHandle &&
      !platform::closeFile(out.handle)) {
    // A failed close is recorded as a failed write, so the one test below reports both. The
    // system's error is taken at once, before another call can replace it.
    out.status = platform::WriteStatus::failed;
    out.error = platform::lastError();
  }
  if (writeFailed(out)) {
    writeMessageStart(err, program);
    writeText(err, "standard output: ");
    writeText(err, platform::errorText(out.error));
    writeChar(err, '\n');
    // Lost output overrides even a successful result, so a script does not take a cut-off listing
    // for a whole one.
    code = program.troubleCode;
  }
  endProgram(code);
}

void endCompanionBySignal(int signal) {
  flushOutput();
  endProgramBySignal(signal);
}

}  // namespace tavlorn
