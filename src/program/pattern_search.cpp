#include "program/pattern_search.h"

namespace tavlorn {

namespace {

// What the filter may overspend in a block before the anchors are doubted:
// enough that a few long checks at the start of a block pass unnoticed.
constexpr std::int64_t filterSlack = 1 << 16;
// The bytes counted when the anchors are chosen again.
constexpr std::size_t countedBytes = 64 << 10;

void goLinear(PatternSearch& s) {
  s.linear = true;
  const Pattern& p = *s.pattern;
  if (p.literal) {
    s.twoWayAt.at = s.at;
    s.twoWayAt.memory = -1;
    return;
  }
  if (!s.tableBuilt) {
    buildShiftAnd(p, s.table);
    s.tableBuilt = true;
  }
  startShiftAnd(s.shiftAt, s.at);
}

std::size_t nextLinear(PatternSearch& s) {
  const Pattern& p = *s.pattern;
  if (p.literal)
    return nextTwoWay(p.value, p.length, s.twoWay, s.twoWayAt, s.data, s.limit);
  return nextShiftAnd(p, s.table, s.shiftAt, s.data, s.limit);
}

// The anchors again, from the counts of the bytes the block holds from
// where the filter stopped.
void recount(PatternSearch& s, BlockCounts& counts, std::size_t blockEnd) {
  s.recounted = true;
  if (!counts.ready) {
    std::size_t n = blockEnd > s.at ? blockEnd - s.at : 0;
    if (n > countedBytes) n = countedBytes;
    countBytes(s.data + s.at, n, counts.counts);
    counts.ready = true;
  }
  s.anchors = chooseAnchors(*s.pattern, counts.counts);
}

}  // namespace

void startPatternSearch(PatternSearch& s, const Pattern& pattern,
                        FilterFn filter, std::uint64_t* tableRoom) {
  s.pattern = &pattern;
  s.filter = filter;
  s.anchors = chooseAnchors(pattern, nullptr);
  if (pattern.literal) s.twoWay = planTwoWay(pattern.value, pattern.length);
  s.table = tableRoom;
  s.tableBuilt = false;
  s.linearBefore = false;
  s.linear = false;
  s.data = nullptr;
}

void startBlockSearch(PatternSearch& s, const unsigned char* data,
                      std::size_t from, std::size_t limit) {
  if (s.linear)
    s.linearBefore = true;
  else if (s.data)
    s.linearBefore = false;
  s.data = data;
  s.at = from;
  s.limit = limit;
  s.recounted = false;
  s.linear = false;
  s.afterHit = false;
  s.budget = budgetFrom(from, filterSlack);
}

std::size_t nextHit(PatternSearch& s, BlockCounts& counts,
                    std::size_t blockEnd) {
  for (;;) {
    if (s.linear) return nextLinear(s);
    if (s.at >= s.limit) return s.limit;
    // Hits that follow each other (a run of one byte, a short period) are
    // checked in place, not by starting the filter again for each.
    if (s.afterHit) {
      s.afterHit = false;
      std::size_t at = s.at;
      // Only while the budget lasts: past it the filter's own check stops.
      if (!overBudget(s.budget, at) &&
          checkPaid(*s.pattern, s.data + at, s.budget)) {
        s.afterHit = true;
        s.at = at + 1;
        return at;
      }
    }
    std::size_t got =
        s.filter(*s.pattern, s.anchors, s.data, s.at, s.limit, s.budget);
    if (!s.budget.exhausted) {
      s.afterHit = got < s.limit;
      s.at = got < s.limit ? got + 1 : s.limit;
      return got;
    }
    // The filter spent its budget on the start at `got`.
    bool hit = s.budget.lastWasHit;
    s.at = got + 1;
    s.budget = budgetFrom(s.at, filterSlack);
    if (!s.recounted && !s.linearBefore)
      recount(s, counts, blockEnd);
    else
      goLinear(s);
    if (hit) return got;
  }
}

}  // namespace tavlorn
