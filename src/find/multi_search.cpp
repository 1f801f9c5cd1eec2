#include "find/multi_search.h"

#include <cstring>

namespace tavlorn {

namespace {

// Fewer patterns are searched faster one by one with the vector filter;
// shorter windows shift too little to beat it.
constexpr std::size_t multiLeastPatterns = 3;
constexpr std::size_t multiLeastWindow = 4;
// What the filter may overspend in a block before it is given up.
constexpr std::int64_t multiSlack = 1 << 16;

// The bytes that a position takes: `count` of them into `bytes`.
std::size_t takenBytes(const Pattern& p, std::size_t i, unsigned char* bytes) {
  std::size_t n = 0;
  for (unsigned b = 0; b < 256; ++b)
    if ((b & p.mask[i]) == p.value[i])
      bytes[n++] = static_cast<unsigned char>(b);
  return n;
}

// Marks every pair that positions j and j + 1 of the pattern take.
void markPairs(MultiPlan& plan, const Pattern& p, std::size_t j,
               std::size_t k) {
  unsigned char first[256], second[256];
  std::size_t nf = takenBytes(p, j, first), ns = takenBytes(p, j + 1, second);
  unsigned char shift = static_cast<unsigned char>(plan.window - 2 - j);
  bool last = j + 2 == plan.window;
  for (std::size_t a = 0; a < nf; ++a)
    for (std::size_t b = 0; b < ns; ++b) {
      unsigned pair = first[a] | static_cast<unsigned>(second[b]) << 8;
      if (plan.shift[pair] > shift) plan.shift[pair] = shift;
      if (last) plan.ends[pair] |= std::uint64_t{1} << k;
    }
}

}  // namespace

void planMulti(MultiPlan& plan, const Pattern* patterns, std::size_t count) {
  std::size_t shortest = multiWindowMax;
  for (std::size_t k = 0; k < count; ++k)
    if (patterns[k].length < shortest) shortest = patterns[k].length;
  plan.window = shortest;
  plan.usable = count >= multiLeastPatterns && shortest >= multiLeastWindow;
  if (!plan.usable) return;
  std::memset(plan.shift, static_cast<int>(plan.window - 1), sizeof plan.shift);
  std::memset(plan.ends, 0, sizeof plan.ends);
  for (std::size_t k = 0; k < count; ++k)
    for (std::size_t j = 0; j + 2 <= plan.window; ++j)
      markPairs(plan, patterns[k], j, k);
}

void startMulti(MultiSearch& s, const MultiPlan& plan, const Pattern* patterns,
                std::size_t count, const unsigned char* data,
                const std::size_t* from, const std::size_t* limit) {
  s.plan = &plan;
  s.patterns = patterns;
  s.data = data;
  s.from = from;
  s.limit = limit;
  s.at = ~std::size_t{0};
  s.end = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (from[k] >= limit[k]) continue;
    if (from[k] < s.at) s.at = from[k];
    if (limit[k] > s.end) s.end = limit[k];
  }
  if (s.at > s.end) s.at = s.end;
  for (std::size_t& n : s.counts) n = 0;
  s.walk = multiStreams;
  s.next = 0;
  s.pending = 0;
  s.budget = budgetFrom(s.at, multiSlack);
  s.gaveUp = false;
}

namespace {

constexpr std::size_t walkLength = multiChunk / multiStreams;

struct Walk {
  std::size_t at, end;
  std::uint32_t* found;
  std::size_t count;
};

// One step of a walk: a start where the table says 0 is noted, without a
// branch, as candidates may be anywhere.
inline void step(const MultiPlan& plan, const unsigned char* pairs, Walk& w) {
  unsigned pair = pairs[w.at] | static_cast<unsigned>(pairs[w.at + 1]) << 8;
  unsigned shift = plan.shift[pair];
  w.found[w.count] = static_cast<std::uint32_t>(w.at);
  w.count += shift == 0;
  w.at += shift + (shift == 0);
}

// Looks at the starts [s.at, s.at + multiChunk) (or to the end), noting
// the candidates of each walk in turn.
void scanChunk(MultiSearch& s) {
  const MultiPlan& plan = *s.plan;
  const unsigned char* pairs = s.data + plan.window - 2;
  std::size_t stop = s.end - s.at < multiChunk ? s.end : s.at + multiChunk;
  Walk walks[multiStreams];
  for (std::size_t i = 0; i < multiStreams; ++i) {
    std::size_t begin = s.at + i * walkLength;
    walks[i].at = begin < stop ? begin : stop;
    walks[i].end = begin + walkLength < stop ? begin + walkLength : stop;
    walks[i].found = s.found + i * walkLength;
    walks[i].count = 0;
  }
  static_assert(multiStreams == 4, "the side-by-side walk takes four");
  while (walks[0].at < walks[0].end && walks[1].at < walks[1].end &&
         walks[2].at < walks[2].end && walks[3].at < walks[3].end) {
    step(plan, pairs, walks[0]);
    step(plan, pairs, walks[1]);
    step(plan, pairs, walks[2]);
    step(plan, pairs, walks[3]);
  }
  for (Walk& w : walks)
    while (w.at < w.end) step(plan, pairs, w);
  for (std::size_t i = 0; i < multiStreams; ++i) s.counts[i] = walks[i].count;
  s.walk = 0;
  s.next = 0;
  s.at = stop;
}

}  // namespace

bool nextMulti(MultiSearch& s, std::size_t& start, std::size_t& pattern) {
  const MultiPlan& plan = *s.plan;
  const unsigned char* pairs = s.data + plan.window - 2;
  for (;;) {
    while (s.pending) {
      std::size_t k = static_cast<std::size_t>(__builtin_ctzll(s.pending));
      s.pending &= s.pending - 1;
      std::size_t at = s.candidate;
      if (at < s.from[k] || at >= s.limit[k]) continue;
      ++s.budget.spent;  // a pattern looked at, however short
      if (checkPaid(s.patterns[k], s.data + at, s.budget)) {
        start = at;
        pattern = k;
        return true;
      }
    }
    while (s.walk < multiStreams && s.next == s.counts[s.walk]) {
      ++s.walk;
      s.next = 0;
    }
    if (s.walk < multiStreams) {
      std::size_t at = s.found[s.walk * walkLength + s.next++];
      if (overBudget(s.budget, at)) {
        // Every start before this candidate is done.
        s.at = at;
        s.gaveUp = true;
        return false;
      }
      unsigned pair = pairs[at] | static_cast<unsigned>(pairs[at + 1]) << 8;
      s.candidate = at;
      s.pending = plan.ends[pair];
      continue;
    }
    if (s.at >= s.end) return false;
    scanChunk(s);
  }
}

}  // namespace tavlorn
