// One run of tavlorn-diff: where OLD and NEW differ, as the old and the new
// dump lines (with context lines if asked), in a form tavlorn-patch applies.
#pragma once

#include "diff/align/align.h"
#include "diff/diff_form.h"
#include "diff/diff_options.h"
#include "diff/diff_scan.h"
#include "io/channels.h"
#include "program/hunk_print.h"

namespace tavlorn {

enum class DiffExit {
  same = 0,     // identical: nothing printed
  differ = 1,   // different
  trouble = 2,  // a file that cannot be read
};

// The large parts of a run, which its caller owns (out of the stack). Each
// run starts them afresh and lets go of what it opened and took when it
// ends, so that one context serves run after run, each as if alone.
struct DiffRun {
  DiffScan scan;
  Aligner aligner;
  FormChoice choice;
  HunkWindows windows;
  Progress progress;
};

// Makes the context ready for a run: no file open, nothing read or kept,
// no failure. runDiff does this first.
void startDiffRun(DiffRun& run);

// The diff goes to `output`, what goes wrong to `messages`.
DiffExit runDiff(const DiffOptions& options, DiffRun& run, Channel& output,
                 Channel& messages);

}  // namespace tavlorn
