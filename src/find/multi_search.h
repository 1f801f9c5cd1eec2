// The search for several patterns in one pass over a block: a table of
// shifts over pairs of bytes, in the manner of Wu and Manber. Every pattern
// is seen through a window of its first `window` bytes, as long as the
// shortest pattern at most; the pair of bytes at the end of the window at a
// start says how far the next start that any pattern could have is, and a
// start where that is 0 is checked against the patterns whose window ends
// with that pair, in their order. So the hits come in the order the run
// prints them, and the pass costs about the block's size over the window's
// length in table lookups, whatever the number of patterns.
//
// Masks are taken by writing every pair of bytes a pair of positions
// matches. The checks are paid from a budget as the anchor filter's are;
// once it is spent the search gives up, and the rest of the block goes to
// each pattern's own search, whose work is linear (pattern_search.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "program/anchor_filter.h"
#include "program/find_pattern.h"

namespace tavlorn {

// The longest window: longer ones shift little further on real data.
constexpr std::size_t multiWindowMax = 32;
// The starts looked at in one go, by multiStreams walks side by side: each
// lookup waits on the one before it, so four walks run four times as fast.
constexpr std::size_t multiStreams = 4;
constexpr std::size_t multiChunk = 16 << 10;

// The tables for a run's patterns, made once per run. Large: the caller
// keeps it in static storage.
struct MultiPlan {
  bool usable = false;           // the patterns are long and many enough for it
  std::size_t window = 0;        // 2 to multiWindowMax
  unsigned char shift[1 << 16];  // by the pair (first byte + second * 256)
  std::uint64_t ends[1 << 16];   // the patterns whose window ends so
};

// Makes the tables; plan.usable says whether the search is worth it.
void planMulti(MultiPlan& plan, const Pattern* patterns, std::size_t count);

// Where a block's search stands.
struct MultiSearch {
  const MultiPlan* plan = nullptr;
  const Pattern* patterns = nullptr;
  const unsigned char* data = nullptr;
  const std::size_t* from = nullptr;   // per pattern: its first start
  const std::size_t* limit = nullptr;  // and the start it stops before
  std::size_t at = 0, end = 0;  // the next start to look at; the last + 1
  // The starts of the chunk before `at` where the table said 0, in order:
  // walk w's are found[w * (multiChunk / multiStreams) + i], i < counts[w].
  std::uint32_t found[multiChunk];
  std::size_t counts[multiStreams];
  std::size_t walk = 0, next = 0;  // the next of them to check
  std::size_t candidate = 0;       // the start being checked
  std::uint64_t pending = 0;       // the patterns still to check there
  FilterBudget budget;
  bool gaveUp = false;  // every hit at a start below `at` has been given
};

// Starts the search of a block's starts: pattern k's are [from[k],
// limit[k]); both arrays stay the caller's while the search runs.
void startMulti(MultiSearch& search, const MultiPlan& plan,
                const Pattern* patterns, std::size_t count,
                const unsigned char* data, const std::size_t* from,
                const std::size_t* limit);

// The next hit, in the order of starts and, at one start, of patterns:
// true with its start and pattern; false when the block has no more, or
// when the search gave up (search.gaveUp).
bool nextMulti(MultiSearch& search, std::size_t& start, std::size_t& pattern);

}  // namespace tavlorn
