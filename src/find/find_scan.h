// The search of one file or stream: read in large blocks, keeping between
// blocks the bytes that a hit across the boundary or a group's lines still
// need, and never the whole file. Hits come in file order (at one offset,
// in the patterns' order), overlapping ones too, and go to the sink (the
// output the run asked for) as they are found.
#pragma once

#include <cstddef>
#include <cstdint>

#include "find/find_options.h"
#include "find/find_print.h"
#include "find/find_sink.h"
#include "find/hit_groups.h"
#include "find/multi_search.h"
#include "io/channels.h"
#include "io/input_file.h"
#include "io/status.h"
#include "platform/platform.h"
#include "program/find_pattern.h"
#include "program/pattern_search.h"
#include "program/progress.h"

namespace tavlorn {

// The usual read: large enough that the system calls cost little, small
// enough that the block is searched from the processor's cache.
constexpr std::size_t findBlockBytes = 256 << 10;
// What stays between blocks at most: a group's span with its context, and a
// pattern's length.
constexpr std::size_t findKeepBytes = maxGroupSpan +
                                      2 * maxContextLines * maxLineWidth +
                                      2 * maxPatternBytes + 4 * maxLineWidth;

// The patterns of the run, ready to search.
struct PatternSet {
  Pattern patterns[maxPatterns];
  std::size_t lengths[maxPatterns];
  std::size_t count = 0;
};

struct ScanResult {
  std::uint64_t hits = 0;
  Status status;               // not ok when a read failed
  bool outputStopped = false;  // the output failed or its reader went away
};

// The state of a run's searches, reused file after file. Large: the caller
// keeps one in static storage.
struct FindScan {
  std::size_t blockBytes = findBlockBytes;  // tests make it small
  ReadFn read = platform::readSome;         // tests read from memory
  FilterFn filter = fastestFilter();        // tests try each
  bool multiAllowed = true;                 // tests search one by one too
  HitSink sink;
  PatternSearch searches[maxPatterns];
  BlockCounts counts;
  MultiPlan multi;
  MultiSearch multiSearch;
  unsigned char buffer[findKeepBytes + findBlockBytes];
  // Touched only for the masked patterns whose bit-parallel search runs.
  std::uint64_t shiftTables[maxPatterns][shiftAndTableWords];
  // Told how far the search of a file got; the run's, or null.
  Progress* progress = nullptr;
};

// Why FILE cannot be read: the system's reason (error), or none at all
// for a folder.
Status readFault(const char* name, int error);

// Searches the open handle to its end (or the range's), the hits written to
// `output`. size is the file's size when sizeKnown; name is how messages and
// lines call it.
ScanResult scanFile(FindScan& scan, const PatternSet& set,
                    const FindOptions& options, bool color,
                    platform::Handle handle, std::uint64_t size, bool sizeKnown,
                    const char* name, Channel& output);

}  // namespace tavlorn
