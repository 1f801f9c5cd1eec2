// --relocate: a diff made from one version of a file, applied to another
// that holds the same bytes elsewhere (a new build, a new release).
//
// The diff is read as units: each hunk, or, in a diff at equal offsets,
// each run of lines whose bytes meet. A unit's anchor is what FILE must hold
// of it: its "-" side and its context (with --check, which asks whether
// FILE holds the "+" side, that side and the context). Then:
//
//   1. A unit whose anchor FILE holds where the diff says stays there.
//   2. Any other is looked for where the unit before it went (as far as the
//      units before it moved), then anywhere in FILE: one pass over FILE
//      looks for all of them at once (anchor_scan.h). It moves where its
//      whole anchor is, when that is one place.
//   3. In a diff at equal offsets that changes the size, the unit that
//      reaches OLD's end belongs at FILE's end, and is looked for nowhere
//      else.
//   4. Units keep their order: a moved unit starts where the one before it
//      ends, or after.
//   5. A unit whose anchor has no run of 8 bytes is not looked for.
//   6. A unit whose anchor is one byte value over and over (zeros, fill)
//      proves nothing where the diff says: it goes where the units beside
//      it went, when they went alike and FILE holds it there.
//
// A unit found nowhere, in more than one place, out of order, or not looked
// for refuses the whole patch, before anything is checked or written. What
// it settles is a move per unit (line_shifts.h), which every later reading
// of the dump takes its offsets from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "patch/dump_lines.h"
#include "patch/patch_check.h"
#include "patch/patch_report.h"
#include "patch/unit_search.h"

namespace tavlorn {

// A refusal, said once the run knows it refuses.
struct Refusal {
  std::uint64_t line = 0;
  std::string text;
};

// What one relocation keeps. Large: the run keeps it, out of the stack.
struct Relocation {
  std::vector<Sought> sought;
  Sought last;  // the last unit, found or not: it may be pinned
  bool lastInPlace = true;
  bool lastSought = false;  // and it is the last of `sought`
  std::uint64_t units = 0;
  std::uint64_t anchored = 0;  // units with an anchor
  bool overflow = false;       // more than mostSought units to look for
  UnitSearch search;
  std::vector<Refusal> refusals;
  std::uint64_t refusedMore = 0;
  Status status;  // why it failed, or ok (a signal stopped it)
};

enum class Relocated {
  placed,   // lines.shifts says where every unit goes
  refused,  // relocation.refusals say why; nothing moves
  failed,   // relocation.status says why, or a signal stopped it
};

// Settles where each unit of the dump goes in FILE, into lines.shifts. With
// holdsTo FILE is to hold the diff's "to" side (--check, or whether the
// diff was applied already).
Relocated relocateUnits(Relocation& relocation, DumpLines& lines,
                        const PatchFile& file, bool holdsTo);

// The refusals, on the report.
void reportRefusals(const Relocation& relocation, PatchReport& report);

// One line for each unit that moved: "DUMP:LINE: hunk 3 VERB 0x1F2A0
// (+0x40)".
void reportMoves(const LineShifts& shifts, PatchReport& report,
                 const char* verb);

}  // namespace tavlorn
