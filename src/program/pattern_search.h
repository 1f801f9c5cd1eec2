// One pattern's search through the blocks of a run: the anchor filter while
// it is cheap, a linear matcher where it is not. The filter's work on a block
// is bounded by its budget; once that is spent the anchors are chosen again
// from the counts of the block's own bytes (a byte the data lacks is the best
// anchor there is), and if the budget is spent again the rest of the block
// goes to the two-way search (a literal) or the bit-parallel one (a masked
// pattern). So the work on any block is linear in its size whatever the
// pattern and the data, and on the data of every day it is the filter's.
//
// The search state is the caller's: one PatternSearch per pattern, started
// once per run and once per block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "program/anchor_filter.h"
#include "program/find_pattern.h"
#include "program/shift_and.h"
#include "program/two_way.h"

namespace tavlorn {

// A masked pattern's table for the bit-parallel search: room for the longest.
constexpr std::size_t shiftAndTableWords = 256 * shiftAndMaxWords;

// The counts of a block's bytes, made once per block for every pattern
// that asks.
struct BlockCounts {
  bool ready = false;
  unsigned counts[256];
};

struct PatternSearch {
  const Pattern* pattern = nullptr;
  FilterFn filter = nullptr;
  Anchors anchors;
  TwoWayPlan twoWay;               // a literal's cut
  std::uint64_t* table = nullptr;  // a masked pattern's, built when needed
  bool tableBuilt = false;
  bool linearBefore = false;  // the last block ended in the linear search
  // The block:
  const unsigned char* data = nullptr;
  std::size_t at = 0, limit = 0;  // the next start the filter tests; the end
  FilterBudget budget;
  bool recounted = false;  // the anchors were chosen again in this block
  bool linear = false;     // the linear search has the rest of the block
  bool afterHit = false;   // the start before `at` was a hit
  TwoWayCursor twoWayAt;
  ShiftAndCursor shiftAt;
};

// Once per run. tableRoom holds shiftAndTableWords words that this
// pattern alone uses; it is filled only if the bit-parallel search runs.
void startPatternSearch(PatternSearch& search, const Pattern& pattern,
                        FilterFn filter, std::uint64_t* tableRoom);

// Once per block: the starts [from, limit) of data are to be searched.
void startBlockSearch(PatternSearch& search, const unsigned char* data,
                      std::size_t from, std::size_t limit);

// The next start where the pattern occurs, in order, or limit when there
// are no more in the block. counts is the block's, shared by all patterns;
// blockEnd is how many bytes of data the block holds.
std::size_t nextHit(PatternSearch& search, BlockCounts& counts,
                    std::size_t blockEnd);

}  // namespace tavlorn
