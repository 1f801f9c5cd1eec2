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
  // The handle is the run's own (the dump's file, or its scratch copy), to
  // close when the run ends; standard input is not.
  bool owned = false;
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

// Forgets the dump of an earlier run (closed if it is still open): neither
// reader started or watched.
void startDumpSource(DumpSource& source);

// Opens the dump named `name`; "-" is standard input.
DumpOpened openDumpSource(DumpSource& source, const char* name);

// Closes the dump or its scratch copy, if the run opened one.
void closeDumpSource(DumpSource& source);

}  // namespace tavlorn
