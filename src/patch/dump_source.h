// The dump as tavlorn-patch reads it: opened once, then read from its start
// for each pass, and a second time alongside a pass to look back at the
// lines before the current one. A dump that cannot be read twice (a pipe, a
// FIFO, a device, standard input from any of them) is copied to a scratch
// file first.
#pragma once

#include "dump/dump_reader.h"
#include "io/status.h"
#include "platform/platform.h"

namespace tavlorn {

struct DumpSource {
  const char* name = "-";  // as the messages call it
  platform::Handle handle = platform::noHandle;
  // The handle is the run's own (the dump's file, or its scratch copy), to
  // close when the run ends; standard input is not.
  bool owned = false;
  DumpReader reader;  // the pass under way
  DumpReader again;   // the look back at earlier lines
};

// Forgets the dump of an earlier run (closed if it is still open): neither
// reader started or watched.
void startDumpSource(DumpSource& source);

// Opens the dump named `name`; "-" is standard input. Not ok when it
// cannot be read ("cannot be read", "cannot be read to its end") or copied
// ("cannot be copied to a scratch file in FOLDER").
Status openDumpSource(DumpSource& source, const char* name);

// Closes the dump or its scratch copy, if the run opened one.
void closeDumpSource(DumpSource& source);

}  // namespace tavlorn
