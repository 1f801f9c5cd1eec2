// Writes the planned range to a channel, one line at a time: each line's bytes
// are read, laid out, written and flushed before the next line is read. Nothing
// here ends the process; every way a dump can stop early is a status, of
// one of these kinds (the top says each in its own words):
//
//   cannotRead   the file delivered fewer bytes than planned
//   outputGone   the reader of the output went away; nothing more to show
//   cannotWrite  a write on the channel failed: the line was lost
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/line_format.h"
#include "dump/range_plan.h"
#include "dump/settings.h"
#include "io/channels.h"
#include "io/input_file.h"
#include "io/status.h"

namespace tavlorn {

// Reads n bytes into the plan's line buffer and writes their line at `offset`
// with `pad` alignment blanks, then flushes the channel. When the read comes up
// short, the line shows only the bytes read (none read: no line), kept in
// column with the lines above it.
Status writeDumpLine(Channel& to, const LineLayout& layout, InputFile& file,
                     DumpPlan& plan, std::uint64_t offset, std::size_t n,
                     std::size_t pad);

// The same for a line whose bytes are read already: `got` of the n asked
// for are in the plan's line buffer.
Status writeLineBytes(Channel& to, const LineLayout& layout, DumpPlan& plan,
                      std::uint64_t offset, std::size_t n, std::size_t got,
                      std::size_t pad);

// Writes every line of the plan: the full lines, then the final partial line;
// or the sole short line when the range is shorter than one line. Stops at the
// first line that cannot be read or written whole.
Status dumpRange(Channel& to, const DumpSettings& settings, InputFile& file,
                 DumpPlan& plan);

}  // namespace tavlorn
