// What the lines of a diff of hunks ask of FILE, one hunk at a time.
//
// FILE holds one side of each hunk now (the "from" side: OLD, or NEW with
// -R) and gets the other (the "to" side). A line of FILE's side is
// expected at its own offsets. A line of the other side is split: its bytes
// in the hunk's span of that side are the hunk's new bytes (with --check,
// which asks whether FILE holds the "to" side already, they were replaced
// and are skipped), and its bytes outside the span are bytes both files
// share, expected in FILE at the offsets they have there. Context lines are
// OLD's and may not hold bytes of the hunk's OLD span.
//
// A hunk's lines show both of its sides: every byte of each side's span, in
// order, on that side's lines; and a side with no bytes, the line at the
// hunk's offset (one that starts there, holds it, or ends there; at offset 0
// there may be none, for a side that is empty). A hunk that does not is
// refused: what it would remove or where it would insert is not shown.
//
// The hunks must come in order of FILE's offsets without overlapping, and
// the stretch between two hunks must be equally long on both sides.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/hunk_header.h"
#include "patch/patch_line.h"

namespace tavlorn {

// What a hunk's lines have shown of one side so far.
struct SideShown {
  std::uint64_t bytes = 0;  // of the span, from its start, without a gap
  bool gap = false;         // a line shows bytes past a byte not shown
  bool anchored = false;    // a line starts at, holds or ends at the start
};

struct HunkTracker {
  bool reverse = false;
  bool fileHoldsTo = false;       // --check: FILE should hold the "to" side
  bool started = false;           // a hunk header was read
  std::uint64_t outsideLine = 0;  // the first dump line before any hunk
  HunkSpan from, to;              // the hunk under way
  std::uint64_t fromEnd = 0, toEnd = 0;  // where the hunk before it ended
  std::uint64_t covered = 0;  // its "to" bytes given so far, in order
  SideShown fromShown, toShown;
  std::uint64_t hunks = 0;
  std::uint64_t fromBytes = 0, toBytes = 0;  // over all hunks
  bool keepsLengths = true;
  bool wraps = false;  // the sums passed 2^64 - 1
};

void startHunkTracker(HunkTracker& tracker, bool reverse, bool check);

enum class HunkFault {
  none,
  backwards,   // starts before the hunk before it ends
  unequal,     // the stretch since the hunk before differs in length
  incomplete,  // the hunk before it did not give all its "to" bytes
  unshown,     // or did not show every byte of a side, or where it is
};

// Takes the next hunk header; a fault of its place (backwards, unequal)
// leaves the hunk taken all the same, so that the lines after it read in
// its terms.
HunkFault takeHunk(HunkTracker& tracker, const HunkHeader& header);

// What the lines of the hunk under way left undone (incomplete, unshown), or
// none: asked before the next header and after the last line.
HunkFault endHunks(const HunkTracker& tracker);

enum class PieceUse { expect, write, skip };

// Part of a line: count bytes from its index `first`, expected at or
// written to `offset` (in FILE for expect; in the result for write).
struct LinePiece {
  PieceUse use = PieceUse::expect;
  std::size_t first = 0, count = 0;
  std::uint64_t offset = 0;
};

enum class SplitFault {
  none,
  contextInSpan,  // a context line holds bytes of the hunk's OLD span
  outOfOrder,     // written bytes that are not the next of the hunk
  outside,        // shared bytes that would lie before 0 or past 2^64 - 1
};

struct LinePieces {
  LinePiece piece[3];
  std::size_t count = 0;
  SplitFault fault = SplitFault::none;
};

// The pieces of a line of `n` bytes at `offset` with role and sign from
// classifyPatchLine; the written pieces move tracker.covered on.
LinePieces splitLine(HunkTracker& tracker, const PatchLine& line,
                     std::uint64_t offset, std::size_t n);

// FILE's size once every hunk is written, for a FILE of `held` bytes; false
// when it would pass 2^64 - 1 or the hunks take more than FILE holds.
bool resultSize(const HunkTracker& tracker, std::uint64_t held,
                std::uint64_t& size);

}  // namespace tavlorn
