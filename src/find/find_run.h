// One run of tavlorn-find: the patterns read, then each FILE searched in
// turn; a FILE that cannot be read is named with the cause and the run
// goes on with the next.
#pragma once

#include "find/find_options.h"

namespace tavlorn {

enum class FindExit {
  found = 0,     // at least one hit (and, but with -q, no trouble)
  notFound = 1,  // no hit
  trouble = 2,   // a bad pattern, a FILE that cannot be read, lost output
};

FindExit runFind(const FindOptions& options);

}  // namespace tavlorn
