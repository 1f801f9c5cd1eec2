#include "find/find_options.h"

#include <getopt.h>

#include <cstring>

#include "dump/decimal.h"
#include "dump/hex.h"

namespace tavlorn {

namespace {

enum LongOnly {
  offsetsOption = 256,
  fromOption,
  toOption,
  colorOption,
  versionOption,
  progressOption
};

const option longOptions[] = {
    {"pattern", required_argument, nullptr, 'e'},
    {"text", required_argument, nullptr, 't'},
    {"progress", required_argument, nullptr, progressOption},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"width", required_argument, nullptr, 'w'},
    {"context", required_argument, nullptr, 'C'},
    {"count", no_argument, nullptr, 'c'},
    {"max-count", required_argument, nullptr, 'm'},
    {"quiet", no_argument, nullptr, 'q'},
    {"offsets", no_argument, nullptr, offsetsOption},
    {"from", required_argument, nullptr, fromOption},
    {"to", required_argument, nullptr, toOption},
    {"color", optional_argument, nullptr, colorOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// A leading ':' makes a missing value come back as ':', apart from an
// unknown option.
const char shortOptions[] = ":e:t:iw:C:cm:qh";

bool readNumber(const char* text, std::uint64_t least, std::uint64_t most,
                std::uint64_t& value) {
  std::uint64_t v;
  if (!readDecimal(text, std::strlen(text), most, v) || v < least) return false;
  value = v;
  return true;
}

// An offset as the program writes them: hexadecimal digits, with "0x" in
// front or "h" behind if one likes; at most 16 digits.
bool readOffset(const char* text, std::uint64_t& value) {
  std::size_t n = std::strlen(text);
  if (n >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text += 2;
    n -= 2;
  } else if (n >= 1 && (text[n - 1] == 'h' || text[n - 1] == 'H')) {
    --n;
  }
  if (n == 0) return false;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int digit = hexDigitValue(text[i]);
    if (digit < 0 || (v >> 60) != 0) return false;
    v = v << 4 | static_cast<unsigned>(digit);
  }
  value = v;
  return true;
}

// Builds a message in the command line's room, from pieces.
struct Text {
  char* at;
  std::size_t room;
  void add(const char* piece) {
    for (; *piece && room > 1; --room) *at++ = *piece++;
    *at = '\0';
  }
  void add(char c) {
    char piece[2] = {c, '\0'};
    add(piece);
  }
};

// "--name=value" as far as the name.
void addLongName(Text& text, const char* argument) {
  for (const char* p = argument; *p && *p != '='; ++p) text.add(*p);
}

// The message getopt itself would give, for what went wrong at argv[at].
const char* optionProblem(FindCommandLine& line, int c, int at,
                          char* const* argv) {
  Text text{line.problemText, sizeof line.problemText};
  line.problemText[0] = '\0';
  const char* argument = argv[at];
  bool isLong = std::strncmp(argument, "--", 2) == 0;
  bool knownShort = optopt > 0 && optopt < 256 &&
                    std::strchr(shortOptions + 1, optopt) != nullptr;
  // BSD's getopt_long, which MinGW has, also answers ':' for a value given
  // to an option that takes none: only that one has an '='.
  if (c == ':' && isLong && std::strchr(argument, '=')) {
    text.add("option '");
    addLongName(text, argument);
    text.add("' doesn't allow an argument");
  } else if (c == ':') {
    if (isLong) {
      text.add("option '");
      addLongName(text, argument);
      text.add("' requires an argument");
    } else {
      text.add("option requires an argument -- '");
      text.add(static_cast<char>(optopt));
      text.add('\'');
    }
  } else if (isLong && optopt != 0 && (optopt >= 256 || knownShort)) {
    text.add("option '");
    addLongName(text, argument);
    text.add("' doesn't allow an argument");
  } else if (isLong) {
    // Unknown, or the start of more than one name.
    std::size_t n = std::strcspn(argument + 2, "=");
    int matches = 0;
    for (const option* o = longOptions; o->name; ++o)
      if (std::strncmp(o->name, argument + 2, n) == 0) ++matches;
    text.add(matches > 1 ? "option '" : "unrecognized option '");
    addLongName(text, argument);
    text.add(matches > 1 ? "' is ambiguous" : "'");
  } else {
    text.add("invalid option -- '");
    text.add(static_cast<char>(optopt));
    text.add('\'');
  }
  return line.problemText;
}

bool addPattern(FindOptions& o, const char* text, bool isText) {
  if (o.patternCount == maxPatterns) return false;
  o.patterns[o.patternCount].text = text;
  o.patterns[o.patternCount].isText = isText;
  ++o.patternCount;
  return true;
}

void refuse(FindCommandLine& line, const char* problem, const char* argument) {
  line.word = usageError(problem, argument);
}

}  // namespace

void readFindCommandLine(int argc, char* const* argv, FindCommandLine& line) {
  line.word = CommandWord{};
  line.options = FindOptions{};
  FindOptions& o = line.options;
  bool quiet = false, count = false, offsets = false;
  // getopt_long keeps its place in globals, a pointer into the last
  // command line among them: start over wholly (0, which the GNU and the
  // BSD getopt both take so, not 1), and say nothing itself, so that the
  // program's own message is the only one.
  optind = 0;
  opterr = 0;
  for (;;) {
    int before = optind;
    int c = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
    if (c == -1) break;
    std::uint64_t value = 0;
    switch (c) {
      case 'e':
      case 't':
        if (!addPattern(o, optarg, c == 't'))
          return refuse(line, "too many patterns (at most 64)", optarg);
        break;
      case 'i':
        o.ignoreCase = true;
        break;
      case 'w':
        if (!readNumber(optarg, 1, 100, value))
          return refuse(line, "the width is a number from 1 to 100", optarg);
        o.width = static_cast<std::uint32_t>(value);
        break;
      case 'C':
        if (!readNumber(optarg, 0, maxContextLines, value))
          return refuse(line, "the context is a number from 0 to 10000",
                        optarg);
        o.context = value;
        break;
      case 'c':
        count = true;
        break;
      case 'm':
        if (!readNumber(optarg, 0, ~std::uint64_t{0}, value))
          return refuse(line, "the most hits is a number", optarg);
        o.limited = true;
        o.maxCount = value;
        break;
      case 'q':
        quiet = true;
        break;
      case offsetsOption:
        offsets = true;
        break;
      case fromOption:
        if (!readOffset(optarg, o.from))
          return refuse(line, "the offset is hexadecimal", optarg);
        break;
      case toOption:
        if (!readOffset(optarg, o.to))
          return refuse(line, "the offset is hexadecimal", optarg);
        break;
      case colorOption:
        if (!readColorWhen(optarg, o.color))
          return refuse(line, "--color takes auto, always or never", optarg);
        break;
      case progressOption:
        if (!readWhen(optarg, o.progress))
          return refuse(line, "--progress takes auto, always or never", optarg);
        break;
      case 'h':
        line.word.command = Command::help;
        return;
      case versionOption:
        line.word.command = Command::version;
        return;
      default: {
        // The argument in question: where getopt stood, or for a long
        // option and a missing value, the one it went past.
        int at = optind > before ? optind - 1 : before;
        if (at >= argc) at = argc - 1;
        return refuse(line, optionProblem(line, c, at, argv), "");
      }
    }
  }
  char* const* operands = argv + optind;
  int left = argc - optind;
  if (o.patternCount == 0) {
    if (left < 1) return refuse(line, "PATTERN is missing", "");
    addPattern(o, operands[0], false);
    ++operands;
    --left;
  }
  o.files = operands;
  o.fileCount = left;
  if (o.from >= o.to) return refuse(line, "--from must lie before --to", "");
  o.output = quiet     ? FindOutput::quiet
             : count   ? FindOutput::count
             : offsets ? FindOutput::offsets
                       : FindOutput::lines;
}

}  // namespace tavlorn
