#include "patch/patch_options.h"

#include <getopt.h>

namespace tavlorn {

namespace {

enum LongOnly {
  checkOption = 256,
  dryRunOption,
  noTextCheckOption,
  hexOnlyOption,
  withTextOption,
  growOption,
  versionOption,
};

const option longOptions[] = {
    {"reverse", no_argument, nullptr, 'R'},
    {"check", no_argument, nullptr, checkOption},
    {"dry-run", no_argument, nullptr, dryRunOption},
    {"no-text-check", no_argument, nullptr, noTextCheckOption},
    {"hex-only", no_argument, nullptr, hexOnlyOption},
    {"with-text", no_argument, nullptr, withTextOption},
    {"grow", no_argument, nullptr, growOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

PatchCommandLine readPatchCommandLine(int argc, char* const* argv) {
  PatchCommandLine line;
  PatchOptions& o = line.options;
  // getopt_long keeps its place in globals: start over, and say nothing
  // itself, so that the program's own message is the only one.
  optind = 1;
  opterr = 0;
  for (;;) {
    int c = getopt_long(argc, argv, "Rh", longOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'R':
        o.reverse = true;
        break;
      case checkOption:
        o.check = true;
        break;
      case dryRunOption:
        o.dryRun = true;
        break;
      case noTextCheckOption:
        o.textCheck = false;
        break;
      case hexOnlyOption:
        o.columns = DumpColumns::hexOnly;
        break;
      case withTextOption:
        o.columns = DumpColumns::withText;
        break;
      case growOption:
        o.grow = true;
        break;
      case 'h':
        line.word.command = Command::help;
        return line;
      case versionOption:
        line.word.command = Command::version;
        return line;
      default:
        return refused(line, "unknown option", argv[optind - 1]);
    }
  }
  int left = argc - optind;
  if (left < 1) return refused(line, "FILE is missing", "");
  if (left > 2) return refused(line, "too many arguments", argv[optind + 2]);
  o.file = argv[optind];
  if (left == 2) o.dump = argv[optind + 1];
  if (o.check && o.dryRun)
    return refused(line, "--check and --dry-run do not go together", "");
  return line;
}

}  // namespace tavlorn
