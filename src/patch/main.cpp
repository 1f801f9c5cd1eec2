// tavlorn-patch: writes the bytes of an edited dump back into a file, after
// checking the whole dump, or writes nothing.
#include "io/channels.h"
#include "patch/patch_options.h"
#include "patch/patch_run.h"
#include "platform/platform.h"
#include "version.h"

namespace {

const char helpText[] =
    "Usage: tavlorn-patch [OPTION]... FILE [DUMP]\n"
    "Write the bytes of the dump lines in DUMP into FILE at their offsets.\n"
    "DUMP is standard input when it is absent or -. The whole dump is checked\n"
    "first; if anything is wrong, nothing is written.\n"
    "\n"
    "  -R, --reverse      swap the roles of - and + lines (undo a diff)\n"
    "      --check        write nothing; exit 0 if FILE holds the dump "
    "already\n"
    "      --dry-run      check everything, write nothing, say what would be\n"
    "                     written\n"
    "      --grow         let lines reach past the end of FILE\n"
    "      --hex-only     the dump was made with -nc (no character column)\n"
    "      --with-text    the dump has its character column\n"
    "      --no-text-check  do not compare the character column with the "
    "pairs\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 written (with --check: FILE holds the dump), 1 an\n"
    "expectation or --check did not hold, 2 trouble.\n";

[[noreturn]] void finish(int code) {
  tavlorn::flushChannel(tavlorn::out);
  if (tavlorn::outputFailed()) code = 2;
  tavlorn::flushChannel(tavlorn::err);
  tavlorn::platform::exitProcess(code);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavlorn;
  platform::prepareProcess();
  initChannels();
  PatchCommandLine line = readPatchCommandLine(argc, argv);
  switch (line.command) {
    case PatchCommand::help:
      writeText(out, helpText);
      finish(0);
    case PatchCommand::version:
      writeText(out, "tavlorn-patch (Tavlorn) " TAVLORN_VERSION_TEXT "\n");
      finish(0);
    case PatchCommand::usageError:
      writeText(err, "tavlorn-patch: ");
      writeText(err, line.problem);
      if (*line.argument) {
        writeText(err, ": ");
        writeText(err, line.argument);
      }
      writeText(err, "\nTry 'tavlorn-patch --help' for more information.\n");
      finish(2);
    case PatchCommand::run:
      break;
  }
  finish(static_cast<int>(runPatch(line.options)));
}
