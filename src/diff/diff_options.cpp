#include "diff/diff_options.h"

#include <getopt.h>

#include <cstring>

#include "dump/decimal.h"

namespace tavlorn {

namespace {

enum LongOnly { colorOption = 256, versionOption };

const option longOptions[] = {
    {"width", required_argument, nullptr, 'w'},
    {"context", required_argument, nullptr, 'C'},
    {"brief", no_argument, nullptr, 'q'},
    {"color", optional_argument, nullptr, colorOption},
    {"help", no_argument, nullptr, 'h'},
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
  optind = 1;
  opterr = 0;
  for (;;) {
    int c = getopt_long(argc, argv, "w:C:qh", longOptions, nullptr);
    if (c == -1) break;
    std::uint64_t value = 0;
    switch (c) {
      case 'w':
        if (!readNumber(optarg, 1, 100, value))
          return refused(line, "the width is a number from 1 to 100", optarg);
        o.width = static_cast<std::uint32_t>(value);
        break;
      case 'C':
        if (!readNumber(optarg, 0, ~std::uint64_t{0} / 10, value))
          return refused(line, "the context is a number of lines", optarg);
        o.context = value;
        break;
      case 'q':
        o.brief = true;
        break;
      case colorOption:
        if (!optarg || std::strcmp(optarg, "always") == 0) {
          o.color = ColorWhen::always;
        } else if (std::strcmp(optarg, "never") == 0) {
          o.color = ColorWhen::never;
        } else if (std::strcmp(optarg, "auto") == 0) {
          o.color = ColorWhen::automatic;
        } else {
          return refused(line, "--color takes auto, always or never", optarg);
        }
        break;
      case 'h':
        line.word.command = Command::help;
        return line;
      case versionOption:
        line.word.command = Command::version;
        return line;
      case ':':
        return refused(line, "the option needs a value", argv[optind - 1]);
      default:
        return refused(line, "unknown option", argv[optind - 1]);
    }
  }
  if (argc - optind < 2) return refused(line, "OLD and NEW are needed", "");
  if (argc - optind > 2)
    return refused(line, "too many arguments", argv[optind + 2]);
  o.oldPath = argv[optind];
  o.newPath = argv[optind + 1];
  return line;
}

}  // namespace tavlorn
