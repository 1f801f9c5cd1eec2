// The option parser's decisions. decideOptions reads the arguments and says
// what is to happen; it does no input or output and ends nothing, so it can be
// tested in-process. The run carries the decisions out.
#pragma once

#include "dump/settings.h"
#include "tavlorn/exit_codes.h"

namespace tavlorn {

enum class OptionAction {
  dump,     // every argument was accepted; inputPath is set
  help,     // show the option list
  version,  // show the version screen
  fail,     // write message to the run's messages, end with exitCode
};

// A message as pieces, written one after another: text, then the option
// letter and a blank (when letter is set), then value, then every argument
// from listFrom on with a blank behind each (when listFrom is set), then
// tail. Nothing has to be put together in memory, however long the
// arguments; value and the list point into the argument list.
struct OptionMessage {
  const char* text = "";
  char letter = '\0';
  const char* value = "";
  int listFrom = 0;
  const char* tail = "";
};

struct OptionOutcome {
  OptionAction action = OptionAction::dump;
  ExitCode exitCode = ExitCode::ok;
  OptionMessage message;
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

}  // namespace tavlorn
