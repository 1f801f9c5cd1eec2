// One run of tavlorn-find: the patterns read, then each FILE searched in
// turn; a FILE that cannot be read is named with the cause and the run
// goes on with the next.
#pragma once

#include "find/find_options.h"
#include "find/find_scan.h"
#include "io/channels.h"

namespace tavlorn {

enum class FindExit {
  found = 0,     // at least one hit (and, but with -q, no trouble)
  notFound = 1,  // no hit
  trouble = 2,   // a bad pattern, a FILE that cannot be read, lost output
};

// What a run works in: the patterns and the search's state. Large: the
// program's main keeps one in static storage; a run starts it afresh.
struct FindRun {
  PatternSet set;
  FindScan scan;
  Progress progress;
};

// The hits go to `output`, what goes wrong to `messages`.
FindExit runFind(FindRun& run, const FindOptions& options, Channel& output,
                 Channel& messages);

}  // namespace tavlorn
