#include "program/companion.h"

#include "io/channels.h"
#include "program/program_end.h"
#include "version.h"

namespace tavlorn {

void writeMessageStart(const Companion& program) {
  writeText(err, program.name);
  writeText(err, ": ");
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
      writeMessageStart(program);
      writeText(err, word.problem);
      if (*word.argument) {
        writeText(err, ": ");
        writeText(err, word.argument);
      }
      writeText(err, "\nTry '");
      writeText(err, program.name);
      writeText(err, " --help' for more information.\n");
      endProgramChecked(program.troubleCode, program.troubleCode);
  }
  endProgramChecked(program.okCode, program.troubleCode);
}

}  // namespace tavlorn
