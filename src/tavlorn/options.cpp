#include "tavlorn/options.h"

#include <cstdint>

#include "tavlorn/messages.h"
#include "tavlorn/number_parse.h"

namespace tavlorn {

namespace {

bool isOption(const char* arg) { return arg[0] == '-' || arg[0] == '/'; }

// Exactly "-nl" or "/nl": the banner switch, which has no effect here.
bool isNoLogo(const char* arg) {
  return isOption(arg) && arg[1] == 'n' && arg[2] == 'l' && arg[3] == '\0';
}

char foldCase(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// "SP" in any letter case names the blank; anything else gives its first
// character, the NUL character for an empty value.
char replacementFor(const char* value) {
  if (foldCase(value[0]) == 'S' && foldCase(value[1]) == 'P' &&
      value[2] == '\0')
    return ' ';
  return value[0];
}

void fail(OptionOutcome& outcome, ExitCode code, const char* text,
          const char* value, const char* tail) {
  outcome.action = OptionAction::fail;
  outcome.exitCode = code;
  outcome.message.text = text;
  outcome.message.value = value;
  outcome.message.tail = tail;
}

void invalidValue(OptionOutcome& outcome, char letter, const char* value) {
  fail(outcome, ExitCode::badArguments, invalidValueMessage, value, "");
  outcome.message.letter = letter;
}

// Reads a value that must not convert to 0: a start offset or a length, in
// 64 bits. The decimal forms arrive as their 64-bit pattern, so -S-1 is
// 2^64 - 1.
bool readCount(OptionOutcome& outcome, char letter, const char* value,
               std::uint64_t& field) {
  bool hex = letter == 's' || letter == 'l';
  std::uint64_t number =
      hex ? parseHex(value) : static_cast<std::uint64_t>(parseDecimal(value));
  if (number == 0) {
    invalidValue(outcome, letter, value);
    return false;
  }
  field = number;
  return true;
}

bool readOffsetWidth(OptionOutcome& outcome, const char* value,
                     DumpSettings& settings) {
  if (value[0] == '\0') {
    settings.offsetWidth = 0;
    settings.offsetWidthGiven = false;
    return true;
  }
  // A width is a 32-bit value: the low 32 bits of what was typed.
  std::uint32_t width = static_cast<std::uint32_t>(parseDecimal(value));
  if (width == 0) {
    invalidValue(outcome, 'O', value);
    return false;
  }
  settings.offsetWidth = width;
  settings.offsetWidthGiven = true;
  return true;
}

void readLineWidth(const char* value, DumpSettings& settings) {
  std::uint32_t width = static_cast<std::uint32_t>(parseDecimal(value));
  settings.lineWidth = width >= 1 && width <= maxLineWidth ? width : 16;
}

const char* nextNonOption(int from, int argc, const char* const* argv) {
  for (int i = from; i < argc; ++i)
    if (!isOption(argv[i])) return argv[i];
  return nullptr;
}

// Applies the option argv[index]; false when it ends the run.
bool applyOption(int index, int argc, const char* const* argv,
                 DumpSettings& settings, OptionOutcome& outcome) {
  const char* arg = argv[index];
  const char* value = arg[1] ? arg + 2 : arg + 1;
  switch (arg[1]) {
    case 's':
    case 'S':
      return readCount(outcome, arg[1], value, settings.startOffset);
    case 'l':
    case 'L':
      return readCount(outcome, arg[1], value, settings.dumpLength);
    case 'w':
      readLineWidth(value, settings);
      return true;
    case 'O':
      return readOffsetWidth(outcome, value, settings);
    case 'r':
      settings.replaceChar = replacementFor(value);
      return true;
    case 'o':
      if (outcome.outputPath) {
        // The output file is already open: a second one is refused.
        fail(outcome, ExitCode::outputError, creatingOutfileMessage, value,
             "\n");
        return false;
      }
      outcome.outputPath = value;
      outcome.pathAfterOutput = nextNonOption(index + 1, argc, argv);
      return true;
    case 'n':
      if (arg[2] == 'c') {
        settings.noCharData = true;
        return true;
      }
      if (isNoLogo(arg)) return true;
      break;
    case 'v':
      if (arg[2] != '\0') break;
      outcome.action = OptionAction::version;
      return false;
    case 'h':
    case '?':
      outcome.action = OptionAction::help;
      outcome.helpPrefix = arg[0];
      return false;
    default:
      break;
  }
  fail(outcome, ExitCode::badArguments, badOptionMessage, arg, "\n");
  return false;
}

void takePath(int first, int argc, const char* const* argv,
              DumpSettings& settings, OptionOutcome& outcome) {
  int left = argc - first;
  if (left == 1) {
    settings.inputPath = argv[first];
    return;
  }
  if (left <= 0) {
    fail(outcome, ExitCode::noFile, filenameMissingMessage, "", "");
    return;
  }
  fail(outcome, ExitCode::badArguments, tooManyParametersMessage, "", "\n");
  outcome.message.listFrom = first;
}

}  // namespace

OptionOutcome decideOptions(int argc, const char* const* argv,
                            DumpSettings& settings) {
  OptionOutcome outcome;
  int index = 1;
  for (; index < argc && isOption(argv[index]); ++index)
    if (!applyOption(index, argc, argv, settings, outcome)) return outcome;
  takePath(index, argc, argv, settings, outcome);
  return outcome;
}

}  // namespace tavlorn
