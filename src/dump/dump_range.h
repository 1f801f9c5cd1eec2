// Writes the planned range to out, one line at a time: each line's bytes are
// read, laid out, written and flushed before the next line is read.
#pragma once

#include <cstddef>

#include "cli/input_file.h"
#include "cli/settings.h"
#include "dump/line_format.h"
#include "dump/range_plan.h"

namespace tavlorn {

enum class DumpStatus {
  ok,
  shortRead,   // the file delivered fewer bytes than planned
  outputGone,  // the reader of the output went away; nothing more to show
};

// Reads n bytes into the plan's line buffer and writes their line at the
// current start offset with `pad` alignment blanks, then flushes out. When the
// read comes up short, the line shows only the bytes read (none read: no
// line), kept in column with the lines above it.
DumpStatus writeDumpLine(const DumpSettings& settings, const LineLayout& layout,
                         InputFile& file, DumpPlan& plan, std::size_t n,
                         std::size_t pad);

// Writes every line of the plan: the full lines, then the final partial line;
// or the sole short line when the range is shorter than one line. Advances
// startOffset after each full line.
DumpStatus dumpRange(DumpSettings& settings, InputFile& file, DumpPlan& plan);

}  // namespace tavlorn
