// The command line of tavlorn-patch:
//
//   tavlorn-patch [OPTION]... FILE [DUMP]
//
// Short and long options in the usual style, "--" ends them; DUMP "-" or
// absent is standard input.
#pragma once

#include "program/command_line.h"
#include "program/progress.h"

namespace tavlorn {

enum class DumpColumns {
  settle,    // the dump's own lines tell
  hexOnly,   // made with -nc: no character column
  withText,  // every line has its character column
};

struct PatchOptions {
  bool reverse = false;   // -R: "-" lines write, "+" lines are expected
  bool relocate = false;  // a hunk goes where its bytes are now
  bool check = false;     // write nothing; does FILE hold it all already?
  bool dryRun = false;    // do every check, write nothing, say what
  bool textCheck = true;  // compare the character column with the pairs
  bool grow = false;      // lines may reach past FILE's end
  bool recover = false;   // only play back an interrupted patch of FILE
  bool makeNew = false;   // --new: a FILE that does not exist is made
  ProgressWhen progress = ProgressWhen::automatic;
  DumpColumns columns = DumpColumns::settle;
  const char* file = nullptr;
  const char* dump = "-";
};

struct PatchCommandLine {
  CommandWord word;
  PatchOptions options;
};

// Reads the arguments. Does no input or output.
PatchCommandLine readPatchCommandLine(int argc, char* const* argv);

}  // namespace tavlorn
