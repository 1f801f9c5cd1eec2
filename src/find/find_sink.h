// Where the hits of a search go, as the run asked: only counted (-c, -q),
// one line each (--offsets), or groups of dump lines with their context.
// The search finds the hits and hands each over, with the file's bytes it
// holds; the sink writes what is complete, and tells the search which of
// those bytes it still needs kept and whether it waits for lines after the
// last hit. The search itself never asks which output was chosen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "find/find_options.h"
#include "find/find_print.h"
#include "find/hit_groups.h"
#include "io/channels.h"

namespace tavlorn {

// The file's bytes the search holds: [start, end) at data.
struct HeldBytes {
  const unsigned char* data = nullptr;
  std::uint64_t start = 0, end = 0;
};

struct HitSink {
  FindOutput kind = FindOutput::lines;
  bool nameFile = false;  // several files: each offset line names its own
  const std::size_t* lengths = nullptr;  // of the patterns
  FindPrinter printer;
  GroupBuilder groups;
};

// Starts a file: hits go as `options` ask, through `printer`, started for
// this file and its channel; `lengths` are the patterns'.
void startSink(HitSink& sink, const FindOptions& options,
               const FindPrinter& printer, const std::size_t* lengths);

// Whether the sink shows dump lines: the search then reads whole lines of
// the file's grid, lines firstLine to lastLine.
bool showsLines(const HitSink& sink);
void startSinkLines(HitSink& sink, std::uint32_t width, std::uint64_t context,
                    std::uint64_t firstLine, std::uint64_t lastLine);

// One hit, in file order; false when no more are wanted (-q).
bool sinkHit(HitSink& sink, const Hit& hit, const HeldBytes& held);

// The search will find no hit before `next` (at the end of the file: none
// at all): the groups no hit can reach any more are written.
void sinkPassed(HitSink& sink, std::uint64_t next, bool atEnd,
                const HeldBytes& held);

// A group waits for lines after the last hit.
bool sinkWaits(const HitSink& sink);

// The first offset of the held bytes the sink may still need, for a search
// that goes on from `next`.
std::uint64_t sinkKeepsFrom(const HitSink& sink, std::uint64_t next);

// Nothing more written to the sink's channel arrives.
bool sinkStopped(const HitSink& sink);

}  // namespace tavlorn
