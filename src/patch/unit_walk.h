// The units of a diff as --relocate reads them: each hunk, or, in a diff at
// equal offsets, each run of lines whose bytes meet. A walk reads the dump
// as it is written (nothing moved yet) and tells a visitor of each unit, of
// each piece of it FILE is to hold (its anchor: the "-" side and context,
// or with holdsTo the "+" side and context), and of the size lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/diff_prefix.h"
#include "patch/dump_lines.h"
#include "patch/hunk_rules.h"
#include "patch/patch_line.h"
#include "platform/platform.h"

namespace tavlorn {

// A unit as a walk over the dump finds it.
struct Unit {
  std::uint64_t number = 0, line = 0;
  bool hunk = false;
  std::uint64_t at = 0;  // a hunk's span on FILE's side; the lines' start
  std::uint64_t lo = 0, hi = 0;
};

inline void widen(Unit& u, std::uint64_t start, std::uint64_t end) {
  if (start < u.lo) u.lo = start;
  if (end > u.hi) u.hi = end;
}

// Tells the visitor start(unit), anchor(offset, bytes, n) for each piece
// FILE is to hold, finish(unit), in order, and size(line) of each size line.
// False when the dump could not be read again or a signal stopped it.
template <typename Visitor>
bool walkUnits(DumpLines& lines, bool holdsTo, Visitor& v) {
  HunkTracker tracker;
  startHunkTracker(tracker, lines.reading.reverse, holdsTo);
  DumpPass pass;
  if (!startPass(pass, lines, lines.source.reader, PassWatch::none, &tracker))
    return false;
  Unit u;
  bool open = false;
  std::uint64_t units = 0;
  while (!platform::interruption() && nextPassLine(pass)) {
    const PatchLine& line = pass.line;
    if (pass.reader->tooLong) continue;
    if (line.role == LineRole::expectSize || line.role == LineRole::setSize) {
      v.size(line);
      continue;
    }
    if (line.role == LineRole::hunk) {
      if (!line.hunkValid) continue;
      if (open) v.finish(u);
      takeHunk(tracker, line.hunk);
      const HunkSpan& held = holdsTo ? tracker.to : tracker.from;
      u = Unit{++units,    passLineNumber(pass), true,
               held.start, held.start,           held.start + held.length};
      open = true;
      v.start(u);
      continue;
    }
    if (line.role != LineRole::write && line.role != LineRole::expect) continue;
    LineBytes b = readLineBytes(lines, *pass.reader, line);
    std::uint64_t end = b.offset + b.count;
    if (!b.valid || end < b.offset) continue;
    if (tracker.started) {
      if (!line.diffForm) continue;
      LinePieces pieces = splitLine(tracker, line, b.offset, b.count);
      if (pieces.fault != SplitFault::none) continue;
      for (std::size_t i = 0; i < pieces.count; ++i) {
        const LinePiece& p = pieces.piece[i];
        if (p.use != PieceUse::expect) continue;
        widen(u, p.offset, p.offset + p.count);
        v.anchor(p.offset, b.bytes + p.first, p.count);
      }
      continue;
    }
    // Lines at equal offsets: a line that starts within the unit's bytes,
    // or where they end, belongs to it.
    if (!open || u.hunk || b.offset < u.lo || b.offset > u.hi) {
      if (open) v.finish(u);
      u = Unit{++units, passLineNumber(pass), false, b.offset, b.offset, end};
      open = true;
      v.start(u);
    }
    widen(u, b.offset, end);
    // Context is on both sides.
    bool context = line.sign == contextPrefix;
    bool anchors = holdsTo ? line.role == LineRole::write || context
                           : line.role == LineRole::expect;
    if (anchors) v.anchor(b.offset, b.bytes, b.count);
  }
  if (open) v.finish(u);
  bool whole = !platform::interruption();
  endPass(pass, false);
  return whole && !pass.failed;
}

}  // namespace tavlorn
