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

// The long option as the fault names it: "--NAME" from the table, or the
// typed word, whole or up to its "=".
void writeLongName(Channel& to, const CommandWord& word, bool fromTable) {
  if (fromTable) {
    writeText(to, "--");
    writeText(to, word.name);
  } else if (word.naming == FaultNaming::asTyped) {
    writeBytes(to, word.name, nameLength(word.name));
  } else {
    writeText(to, word.name);
  }
}

}  // namespace

CommandWord optionFault(char* const* argv, const char* shortOptions,
                        const option* longOptions, FaultNaming naming) {
  CommandWord word = usageError("", "");
  word.naming = naming;
  // A long option that getopt_long has stepped past, as it was typed.
  const char* typed = argv[optind - 1];
  if (optopt >= longOptionBase) {
    // A long option that exists, with a value too many or too few.
    const option* o = longOptions;
    while (o->name && o->val != optopt) ++o;
    word.fault = o->name && o->has_arg == no_argument
                     ? OptionFault::longTakesNoValue
                     : OptionFault::longNeedsValue;
    word.name = naming == FaultNaming::asTyped ? typed : o->name ? o->name : "";
    return word;
  }
  if (optopt != 0) {
    word.letter = static_cast<char>(optopt);
    const char* at = std::strchr(shortOptions + 1, word.letter);
    word.fault =
        at && at[1] == ':' ? OptionFault::needsValue : OptionFault::invalid;
    return word;
  }
  // A long option that matches none, or more than one.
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
  bool fromTable = word.naming == FaultNaming::asLibrary;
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
      writeText(to, "option '");
      writeLongName(to, word, fromTable);
      writeText(to, word.fault == OptionFault::longNeedsValue
                        ? "' requires an argument"
                        : "' doesn't allow an argument");
      return;
    case OptionFault::unrecognized:
      writeText(to, "unrecognized option '");
      writeLongName(to, word, false);
      writeChar(to, '\'');
      return;
    case OptionFault::ambiguous:
      writeText(to, "option '");
      writeLongName(to, word, false);
      writeText(to, "' is ambiguous");
      if (word.naming == FaultNaming::asTyped) return;
      writeText(to, "; possibilities:");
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
