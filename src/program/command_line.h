// What a companion's command line asks for, before its own options: run,
// show the help or the version, or a usage error with its cause. Each
// companion's option reader returns one of these beside its options.
#pragma once

// getopt_long's table of long options.
struct option;

namespace tavlorn {

enum class Command { run, help, version, usageError };

// What getopt_long found wrong with an option (see option_fault.h); none for
// the companion's own usage errors.
enum class OptionFault {
  none,
  invalid,           // a short option that does not exist
  needsValue,        // a short option without its value
  longNeedsValue,    // a long option without its value
  longTakesNoValue,  // a value given to a long option that takes none
  unrecognized,      // a long option that does not exist
  ambiguous,         // the start of more than one long option
};

// How a fault names a long option. tavlorn-diff and tavlorn-patch name it
// as the C library's getopt_long does: by its name in the table for a value
// too many or too few, as typed (value and all) for one that is unknown or
// ambiguous, with the possibilities. tavlorn-find names it as typed, up to
// any "=", without the possibilities, as it always has.
enum class FaultNaming { asLibrary, asTyped };

struct CommandWord {
  Command command = Command::run;
  const char* problem = "";   // for usageError: what is wrong
  const char* argument = "";  // and the argument it is about, if any
  // Or the fault getopt_long found, with the short option's letter, or the
  // long option's name (as typed for unrecognized and ambiguous, and for
  // every long fault when named asTyped), and for ambiguous the table that
  // holds the possibilities.
  OptionFault fault = OptionFault::none;
  FaultNaming naming = FaultNaming::asLibrary;
  char letter = 0;
  const char* name = "";
  const ::option* longOptions = nullptr;
};

inline CommandWord usageError(const char* problem, const char* argument) {
  CommandWord word;
  word.command = Command::usageError;
  word.problem = problem;
  word.argument = argument;
  return word;
}

// A companion's command line (any struct with a CommandWord `word`) as it
// was read so far, turned into a usage error.
template <typename CommandLine>
CommandLine refused(CommandLine line, const char* problem,
                    const char* argument) {
  line.word = usageError(problem, argument);
  return line;
}

}  // namespace tavlorn
