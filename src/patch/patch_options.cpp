#include "patch/patch_options.h"

#include <getopt.h>

#include "program/option_fault.h"

namespace tavlorn {

namespace {

// Each long option has a value of its own, none a letter (see
// option_fault.h).
enum LongValue {
  reverseOption = longOptionBase + 'R',
  helpOption = longOptionBase + 'h',
  checkOption = longOptionBase + 1,
  dryRunOption,
  noTextCheckOption,
  hexOnlyOption,
  withTextOption,
  growOption,
  versionOption,
  recoverOption,
  newOption,
  progressOption,
};

const char shortOptions[] = ":Rh";

const option longOptions[] = {
    {"reverse", no_argument, nullptr, reverseOption},
    {"check", no_argument, nullptr, checkOption},
    {"dry-run", no_argument, nullptr, dryRunOption},
    {"no-text-check", no_argument, nullptr, noTextCheckOption},
    {"hex-only", no_argument, nullptr, hexOnlyOption},
    {"with-text", no_argument, nullptr, withTextOption},
    {"grow", no_argument, nullptr, growOption},
    {"new", no_argument, nullptr, newOption},
    {"recover", no_argument, nullptr, recoverOption},
    {"progress", required_argument, nullptr, progressOption},
    {"help", no_argument, nullptr, helpOption},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

PatchCommandLine readPatchCommandLine(int argc, char* const* argv) {
  PatchCommandLine line;
  PatchOptions& o = line.options;
  // getopt_long keeps its place in globals, a pointer into the last
  // command line among them: start over wholly (0, which the GNU and the
  // BSD getopt both take so, not 1), and say nothing itself, so that the
  // program's own message is the only one.
  optind = 0;
  opterr = 0;
  bool hexOnly = false, withText = false;
  for (;;) {
    int c = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'R':
      case reverseOption:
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
        hexOnly = true;
        break;
      case withTextOption:
        o.columns = DumpColumns::withText;
        withText = true;
        break;
      case recoverOption:
        o.recover = true;
        break;
      case growOption:
        o.grow = true;
        break;
      case newOption:
        o.makeNew = true;
        break;
      case progressOption:
        if (!readWhen(optarg, o.progress))
          return refused(line, "--progress takes auto, always or never",
                         optarg);
        break;
      case 'h':
      case helpOption:
        line.word.command = Command::help;
        return line;
      case versionOption:
        line.word.command = Command::version;
        return line;
      default:
        line.word = optionFault(argv, shortOptions, longOptions);
        return line;
    }
  }
  int left = argc - optind;
  if (left < 1) return refused(line, "FILE is missing", "");
  if (o.recover && left > 1)
    return refused(line, "--recover takes FILE alone", argv[optind + 1]);
  if (left > 2) return refused(line, "too many arguments", argv[optind + 2]);
  o.file = argv[optind];
  if (left == 2) o.dump = argv[optind + 1];
  if (o.check && o.dryRun)
    return refused(line, "--check and --dry-run do not go together", "");
  if (hexOnly && withText)
    return refused(line, "--hex-only and --with-text do not go together", "");
  return line;
}

}  // namespace tavlorn
