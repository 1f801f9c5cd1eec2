// The option parser. The decisions are taken by decideOptions, which does no
// input or output and so can be tested in-process; parseOptions carries them
// out and ends the run where they say so.
#pragma once

#include <string>

#include "cli/settings.h"

namespace tavlorn {

enum class OptionAction {
  dump,     // every argument was accepted; inputPath is set
  help,     // show the option list
  version,  // show the version screen
  fail,     // write message to err and end with exitCode
};

struct OptionOutcome {
  OptionAction action = OptionAction::dump;
  int exitCode = 0;
  std::string message;
  char helpPrefix = '-';  // "-" or "/", as the user typed it
  // The value of the first -o, which is opened before anything that follows
  // it takes effect; null when there is none.
  const char* outputPath = nullptr;
  // The argument that is to be the input path, as seen from that -o: the first
  // later argument that is not an option. Null when there is none.
  const char* pathAfterOutput = nullptr;
};

// Applies the options to settings from left to right, stopping at the first
// error, help or version option, and says what is to happen next.
OptionOutcome decideOptions(int argc, const char* const* argv,
                            DumpSettings& settings);

// Applies the options; returns only when the input path is set. Opens the
// output file of -o, shows the help or version screen, and reports errors,
// ending the run in each of those cases.
void parseOptions(int argc, const char* const* argv, DumpSettings& settings);

}  // namespace tavlorn
