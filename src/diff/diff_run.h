// One run of tavlorn-diff: where OLD and NEW differ, as the old and the new
// dump lines (with context lines if asked), in a form tavlorn-patch applies.
#pragma once

#include "diff/diff_options.h"

namespace tavlorn {

enum class DiffExit {
  same = 0,     // identical: nothing printed
  differ = 1,   // different
  trouble = 2,  // a file that cannot be read
};

DiffExit runDiff(const DiffOptions& options);

}  // namespace tavlorn
