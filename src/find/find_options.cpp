/*
 * Turns argv into FindOptions in two passes. First readOptions walks the words and hands this
 * program's own options to readOption, which stores each value or returns the text of a problem,
 * null meaning none. Then readFindCommandLine takes the operands that are left and settles what
 * depends on several options at once: where the pattern comes from, whether the range is empty,
 * and which output wins.
 */
#include "find/find_options.h"

#include <cstring>

#include "dump/hex.h"
#include "find/find_program.h"
#include "program/option_value.h"

namespace tavlorn {

namespace {

#define TAVLORN_OPTION_TABLE "find/find_option_table.h"
#include "program/option_rows.h"

// An offset as the program writes them: hexadecimal digits, with "0x" in
// front or "h" behind if one likes; at most 16 digits.
const char* readOffsetValue(const char* text, std::uint64_t& value) {
  const char* problem = "the offset is hexadecimal";
  std::size_t n = std::strlen(text);
  // One form or the other: after "0x" a trailing "h" is not stripped, so it reaches the digit
  // loop.
  if (n >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text += 2;
    n -= 2;
  } else if (n >= 1 && (text[n - 1] == 'h' || text[n - 1] == 'H')) {
    --n;
  }
  // Catches an empty value, and also "0x" or "h" with no digit.
  if (n == 0) return problem;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int digit = hexDigitValue(text[i]);
    // With any of the top four bits in use, the next shift would lose them: FFFFFFFFFFFFFFFF is
    // read, but 1 followed by sixteen zeros is refused at its last digit.
    if (digit < 0 || (v >> 60) != 0) return problem;
    v = v << 4 | static_cast<unsigned>(digit);
  }
  // Written only on success, so a refused value leaves the caller's default.
  value = v;
  return nullptr;
}

const char* addPattern(FindOptions& o, const char* text, bool isText) {
  if (o.patternCount == maxPatterns) return "too many patterns (at most 64)";
  // Only the pointer is kept, so the argument's text must outlive the options.
  o.patterns[o.patternCount].text = text;
  o.patterns[o.patternCount].isText = isText;
  ++o.patternCount;
  return nullptr;
}

// Which of the outputs that take the place of the lines were asked for:
// the first of quiet, count and offsets wins, in whatever order given.
struct Given {
  bool quiet = false, count = false, offsets = false;
};

// Takes one of the companion's own options into o (see readOptions).
const char* readOption(int row, const char* value, FindOptions& o,
                       Given& given) {
  switch (static_cast<OptionId>(row)) {
    case OptionId::pattern:
      return addPattern(o, value, false);
    case OptionId::text:
      return addPattern(o, value, true);
    case OptionId::ignoreCase:
      o.ignoreCase = true;
      return nullptr;
    case OptionId::width:
      return readWidthValue(value, o.width);
    case OptionId::context:
      return readNumberValue(value, 0, maxContextLines,
                             "the context is a number from 0 to 10000",
                             o.context);
    case OptionId::offsets:
      given.offsets = true;
      return nullptr;
    case OptionId::count:
      given.count = true;
      return nullptr;
    case OptionId::maxCount:
      if (const char* problem =
              readNumberValue(value, 0, ~std::uint64_t{0},
                              "the most hits is a number", o.maxCount))
        return problem;
      // Tells "-m 0" from no -m at all, as maxCount is 0 in both.
      o.limited = true;
      return nullptr;
    case OptionId::quiet:
      given.quiet = true;
      return nullptr;
    case OptionId::from:
      return readOffsetValue(value, o.from);
    case OptionId::to:
      return readOffsetValue(value, o.to);
    default:  // the program layer's, which readOptions reads
      return nullptr;
  }
}

void refuse(FindCommandLine& line, const char* problem) {
  line.word = usageError(problem, "");
}

}  // namespace

void readFindCommandLine(int argc, char* const* argv, FindCommandLine& line) {
  line.word = CommandWord{};
  line.options = FindOptions{};
  FindOptions& o = line.options;
  Given given;
  SharedValues shared = {&o.color, &o.progress};
  if (!readOptions(findProgram.options, shared, argc, argv, line.word,
                   readOption, o, given))
    return;
  char* const* operands = argv + optind;
  int left = argc - optind;
  if (o.patternCount == 0) {
    if (left < 1) return refuse(line, "PATTERN is missing");
    // Cannot fail: no pattern has been stored yet.
    addPattern(o, operands[0], false);
    ++operands;
    --left;
  }
  o.files = operands;
  o.fileCount = left;
  // An equal pair is refused too, as [from, to) would hold nothing.
  if (o.from >= o.to) return refuse(line, "--from must lie before --to");
  o.output = given.quiet     ? FindOutput::quiet
             : given.count   ? FindOutput::count
             : given.offsets ? FindOutput::offsets
                             : FindOutput::lines;
}

}  // namespace tavlorn
