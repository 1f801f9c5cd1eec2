#include "diff/diff_options.h"

#include <getopt.h>

#include <cstring>

#include "dump/decimal.h"
#include "program/option_fault.h"

namespace tavlorn {

namespace {

// Each long option has a value of its own, none a letter (see
// option_fault.h).
enum LongValue {
  widthOption = longOptionBase + 'w',
  contextOption = longOptionBase + 'C',
  briefOption = longOptionBase + 'q',
  helpOption = longOptionBase + 'h',
  colorOption = longOptionBase + 1,
  versionOption,
  progressOption,
};

const char shortOptions[] = ":w:C:qh";

const option longOptions[] = {
    {"width", required_argument, nullptr, widthOption},
    {"context", required_argument, nullptr, contextOption},
    {"brief", no_argument, nullptr, briefOption},
    {"color", optional_argument, nullptr, colorOption},
    {"progress", required_argument, nullptr, progressOption},
    {"help", no_argument, nullptr, helpOption},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// A decimal number from `least` to `most`, digits only.
bool readNumber(const char* text, std::uint64_t least, std::uint64_t most,
                std::uint64_t& value) {
  std::uint64_t v;
  if (!readDecimal(text, std::strlen(text), most, v) || v < least) return false;
  value = v;
  return true;
}

}  // namespace

DiffCommandLine readDiffCommandLine(int argc, char* const* argv) {
  DiffCommandLine line;
  DiffOptions& o = line.options;
  // As the other companions: a whole restart of getopt_long (see there).
  optind = 0;
  opterr = 0;
  for (;;) {
    int c = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
    if (c == -1) break;
    std::uint64_t value = 0;
    switch (c) {
      case 'w':
      case widthOption:
        if (!readNumber(optarg, 1, 100, value))
          return refused(line, "the width is a number from 1 to 100", optarg);
        o.width = static_cast<std::uint32_t>(value);
        break;
      case 'C':
      case contextOption:
        if (!readNumber(optarg, 0, ~std::uint64_t{0} / 10, value))
          return refused(line, "the context is a number of lines", optarg);
        o.context = value;
        break;
      case 'q':
      case briefOption:
        o.brief = true;
        break;
      case colorOption:
        if (!readColorWhen(optarg, o.color))
          return refused(line, "--color takes auto, always or never", optarg);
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
  if (argc - optind < 2) return refused(line, "OLD and NEW are needed", "");
  if (argc - optind > 2)
    return refused(line, "too many arguments", argv[optind + 2]);
  o.oldPath = argv[optind];
  o.newPath = argv[optind + 1];
  if (std::strcmp(o.oldPath, "-") == 0 && std::strcmp(o.newPath, "-") == 0)
    return refused(line, "standard input can be OLD or NEW, not both", "");
  return line;
}

}  // namespace tavlorn
