// The dump as tavlorn-patch reads it: opened once, then read from its start
// for each pass, and a second time alongside a pass to look back at the
// lines before the current one. A dump that cannot be read twice (standard
// input from a pipe) is copied to a scratch file first.
#pragma once

#include "dump/dump_reader.h"
#include "platform/platform.h"

namespace tavlorn {

struct DumpSource {
  platform::Handle handle = platform::noHandle;
  DumpReader reader;  // the pass under way
  DumpReader again;   // the look back at earlier lines
};

// Opens the dump named `name`; "-" is standard input. False when it cannot
// be opened or spooled.
bool openDumpSource(DumpSource& source, const char* name);

// Starts the pass reader at the dump's first line.
bool rewindDumpSource(DumpSource& source);

}  // namespace tavlorn
