#include "program/option_fault.h"

#include <cstring>

#include "io/channels.h"

namespace tavlorn {

namespace {

// The length of a typed long option's name: up to "=" or its end.
std::size_t nameLength(const char* typed) { return std::strcspn(typed, "="); }

// True when the typed "--NAME[=VALUE]" starts this long option's name.
bool startsName(const char* typed, const option& o) {
  return std::strncmp(typed + 2, o.name, nameLength(typed + 2)) == 0;
}

}  // namespace

CommandWord optionFault(char* const* argv, const char* shortOptions,
                        const option* longOptions) {
  CommandWord word = usageError("", "");
  if (optopt >= longOptionBase) {
    // A long option that exists, with a value too many or too few.
    const option* o = longOptions;
    while (o->name && o->val != optopt) ++o;
    word.fault = o->name && o->has_arg == no_argument
                     ? OptionFault::longTakesNoValue
                     : OptionFault::longNeedsValue;
    word.name = o->name ? o->name : "";
    return word;
  }
  if (optopt != 0) {
    word.letter = static_cast<char>(optopt);
    const char* at = std::strchr(shortOptions + 1, word.letter);
    word.fault =
        at && at[1] == ':' ? OptionFault::needsValue : OptionFault::invalid;
    return word;
  }
  // A long option that matches none, or more than one: getopt_long has
  // stepped past it.
  const char* typed = argv[optind - 1];
  int matches = 0;
  for (const option* o = longOptions; o->name; ++o)
    if (startsName(typed, *o)) ++matches;
  word.fault = matches > 1 ? OptionFault::ambiguous : OptionFault::unrecognized;
  word.name = typed;
  word.longOptions = longOptions;
  return word;
}

void writeOptionFault(Channel& to, const CommandWord& word) {
  const char letter[] = {word.letter, '\0'};
  switch (word.fault) {
    case OptionFault::none:
      return;
    case OptionFault::invalid:
      writeText(to, "invalid option -- '");
      writeText(to, letter);
      writeChar(to, '\'');
      return;
    case OptionFault::needsValue:
      writeText(to, "option requires an argument -- '");
      writeText(to, letter);
      writeChar(to, '\'');
      return;
    case OptionFault::longNeedsValue:
    case OptionFault::longTakesNoValue:
      writeText(to, "option '--");
      writeText(to, word.name);
      writeText(to, word.fault == OptionFault::longNeedsValue
                        ? "' requires an argument"
                        : "' doesn't allow an argument");
      return;
    case OptionFault::unrecognized:
      writeText(to, "unrecognized option '");
      writeText(to, word.name);
      writeChar(to, '\'');
      return;
    case OptionFault::ambiguous:
      writeText(to, "option '");
      writeText(to, word.name);
      writeText(to, "' is ambiguous; possibilities:");
      for (const option* o = word.longOptions; o->name; ++o) {
        if (!startsName(word.name, *o)) continue;
        writeText(to, " '--");
        writeText(to, o->name);
        writeChar(to, '\'');
      }
      return;
  }
}

}  // namespace tavlorn
