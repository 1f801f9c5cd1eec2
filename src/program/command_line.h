// What a companion's command line asks for, before its own options: run,
// show the help or the version, or a usage error with its cause. Each
// companion's option reader returns one of these beside its options.
#pragma once

namespace tavlorn {

enum class Command { run, help, version, usageError };

struct CommandWord {
  Command command = Command::run;
  const char* problem = "";   // for usageError: what is wrong
  const char* argument = "";  // and the argument it is about, if any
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
