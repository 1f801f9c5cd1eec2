// The dump of an input whose size cannot be told by seeking (a FIFO, a
// pipe, a character device, the files of /proc and /sys that report 0
// bytes), read to its end: the start offset is skipped by reading, the
// length stops the reading, and each line is written and flushed before the
// next is read, so that a producer that writes slowly is dumped as it
// writes.
//
// The lines are those a file of the same bytes gives, but for what needs
// the end before it is read: the offset width is settled on the start plus
// the length when one is given, else on the start plus one line (and -O
// alone gives 8 digits); a length shorter than a line gives the one short
// line a long file gives.
#pragma once

#include "dump/dump_range.h"
#include "dump/range_plan.h"
#include "dump/settings.h"
#include "io/channels.h"
#include "io/input_file.h"

namespace tavlorn {

// Skips to the start offset and reads the first line into the plan;
// outOfRange when the input ends before the start, badValue as planRange
// says it.
Status planStream(const DumpSettings& settings, InputFile& file,
                  DumpPlan& plan);

// Writes the first line on `to`, then reads and writes the rest to the end or
// to the length.
Status dumpStream(Channel& to, const DumpSettings& settings, InputFile& file,
                  DumpPlan& plan);

}  // namespace tavlorn
