// tavlorn-diff: shows where two files differ as dump lines that a person can
// read and tavlorn-patch can apply.
#include "diff/diff_options.h"
#include "diff/diff_run.h"
#include "io/channels.h"
#include "platform/platform.h"
#include "version.h"

namespace {

const char helpText[] =
    "Usage: tavlorn-diff [OPTION]... OLD NEW\n"
    "Show the lines where OLD and NEW differ, byte by byte at equal offsets,\n"
    "as dump lines: the old line behind -, the new one behind +.\n"
    "tavlorn-patch OLD applies the output; tavlorn-patch -R NEW undoes it.\n"
    "\n"
    "  -w, --width=N      bytes per line, 1 to 100 (default 16)\n"
    "  -C, --context=N    show up to N unchanged lines around each change\n"
    "  -q, --brief        only say whether the files differ\n"
    "      --color[=WHEN] colour the lines: auto (the default: on a terminal,\n"
    "                     unless NO_COLOR is set), always, never\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 identical, 1 different, 2 trouble.\n";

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
  DiffCommandLine line = readDiffCommandLine(argc, argv);
  switch (line.command) {
    case DiffCommand::help:
      writeText(out, helpText);
      finish(0);
    case DiffCommand::version:
      writeText(out, "tavlorn-diff (Tavlorn) " TAVLORN_VERSION_TEXT "\n");
      finish(0);
    case DiffCommand::usageError:
      writeText(err, "tavlorn-diff: ");
      writeText(err, line.problem);
      if (*line.argument) {
        writeText(err, ": ");
        writeText(err, line.argument);
      }
      writeText(err, "\nTry 'tavlorn-diff --help' for more information.\n");
      finish(2);
    case DiffCommand::run:
      break;
  }
  finish(static_cast<int>(runDiff(line.options)));
}
