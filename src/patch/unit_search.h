// Rule 2 of --relocate (relocation.h): the one pass over FILE that looks
// for every unit not where the diff says, through a key of each one's
// anchor (anchor_scan.h). FILE is searched in parts at once, one to a
// processor (at most four, each 1 MiB or more), each part reading its own
// blocks, and what they find comes together in order of FILE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/status.h"
#include "patch/anchor_scan.h"
#include "patch/patch_check.h"

namespace tavlorn {

// The units looked for at most, and the places of one kept; the search's
// pieces at most (20 bytes each, and 12 for their distances), which a
// shorter key keeps to when many units are looked for. With these the
// search takes under 40 MiB whatever the diff.
constexpr std::size_t mostSought = std::size_t{1} << 15;
constexpr std::size_t soughtHead = 256;
constexpr unsigned mostPlaces = 8;
constexpr std::size_t mostPieces = std::size_t{1} << 19;
// The places a refusal names.
constexpr unsigned shownPlaces = 5;
// Read of FILE at a time by each part of the search.
constexpr std::size_t relocateBlock = std::size_t{256} << 10;

// A unit that is not where the diff says.
struct Sought {
  std::uint64_t unit = 0, line = 0;  // from 1; its first line
  bool hunk = false;                 // a hunk, else lines at equal offsets
  std::uint64_t hi = 0;              // where its bytes end, in the diff's terms
  std::uint64_t anchorBytes = 0;
  // The longest run of its anchor: where, how long, and its first bytes
  // (up to soughtHead), which are what is looked for.
  std::uint64_t runAt = 0, runLength = 0;
  unsigned char head[soughtHead];
  std::uint32_t headLength = 0;
  std::uint32_t keyAt = 0;  // the key's place in head
  bool pinned = false;      // belongs at FILE's end (rule 3)
  // Held where the diff says, but its anchor is one byte value over and
  // over (`fill`), which proves nothing: it goes where the units beside it
  // go (rule 6). Where it starts, in the diff's terms; the move found for it
  // and where it is written down; the moves of the units beside it.
  bool weak = false;
  unsigned char fill = 0;
  std::uint64_t at = 0;
  std::size_t shift = 0;
  bool before = false, after = false;
  std::uint64_t beforeBy = 0, afterBy = 0;
  bool fillHeld = true;  // FILE holds it where they went
  // Where FILE holds the head: the places of the run's start.
  std::uint64_t places[mostPlaces];
  unsigned placeCount = 0;
  bool tooMany = false;  // more than mostPlaces
};

// What the search keeps from run to run: its table and keys, and why it
// failed.
struct UnitSearch {
  AnchorTable table;
  std::vector<const unsigned char*> keys;
  Status status;
};

// True when a unit's anchor has a run long enough to look for, and the
// unit is not one that belongs at FILE's end.
bool searchable(const Sought& s);

// Finds where FILE holds the head of each searchable unit's longest run:
// up to mostPlaces places each, in order, or tooMany. False when FILE could
// not be read whole (space.status says why) or a signal stopped it.
bool searchUnits(UnitSearch& space, std::vector<Sought>& sought,
                 const PatchFile& file);

}  // namespace tavlorn
