// The dump as tavlorn-patch reads it: opened once, then read from its start
// for each pass, and a second time alongside a pass to look back at the
// lines before the current one. A dump that cannot be read twice (a pipe, a
// FIFO, a device, standard input from any of them) is copied to a scratch
// file first.
#pragma once

#include "dump/dump_reader.h"
#include "platform/platform.h"

namespace tavlorn {

struct DumpSource {
  platform::Handle handle = platform::noHandle;
  DumpReader reader;  // the pass under way
  DumpReader again;   // the look back at earlier lines
};

enum class DumpOpen {
  done,
  cannotOpen,   // the name leads to nothing readable
  cannotSpool,  // no scratch file could take a copy
  cannotRead,   // reading it failed partway
};

struct DumpOpened {
  DumpOpen status = DumpOpen::done;
  int error = 0;  // the system's reason, for the message
};

// Opens the dump named `name`; "-" is standard input.
DumpOpened openDumpSource(DumpSource& source, const char* name);

// Starts the pass reader at the dump's first line.
bool rewindDumpSource(DumpSource& source);

}  // namespace tavlorn
