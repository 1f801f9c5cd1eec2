// The pattern reader on any text: it never reads past the text, and what it
// accepts is a pattern that fixes at least one bit, whose search finds in a
// block exactly the starts a plain comparison finds, by the filters and by
// the linear searches alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "program/anchor_filter.h"
#include "program/find_pattern.h"
#include "program/pattern_search.h"
#include "program/shift_and.h"
#include "program/two_way.h"

using namespace tavlorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static Pattern pattern;
  // The first byte picks hexadecimal or text, and the case; the rest is the
  // pattern's text, then (after a NUL) the bytes to search.
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t cut = rest.find('\0');
  std::string text = rest.substr(0, cut);
  std::string hay = cut == std::string::npos ? text : rest.substr(cut + 1);
  PatternProblem problem =
      data[0] % 3 == 0
          ? readHexPattern(text.c_str(), pattern)
          : makeTextPattern(text.c_str(), data[0] % 3 == 2, pattern);
  if (problem.status != PatternStatus::ok) {
    if (problem.column > text.size()) std::abort();
    return 0;
  }
  if (pattern.length == 0 || pattern.length > maxPatternBytes) std::abort();
  bool fixed = false;
  for (std::size_t i = 0; i < pattern.length; ++i) {
    if (pattern.mask[i] != 0) fixed = true;
    if ((pattern.value[i] & ~pattern.mask[i]) != 0) std::abort();
  }
  Anchors anchors = chooseAnchors(pattern, nullptr);
  if (!fixed || pattern.mask[anchors.first] == 0) std::abort();
  if (hay.size() < pattern.length) return 0;
  const unsigned char* bytes =
      reinterpret_cast<const unsigned char*>(hay.data());
  std::size_t limit = hay.size() - pattern.length + 1;
  static std::uint64_t table[shiftAndTableWords];
  static ShiftAndCursor shift;
  buildShiftAnd(pattern, table);
  startShiftAnd(shift, 0);
  TwoWayPlan plan = planTwoWay(pattern.value, pattern.length);
  TwoWayCursor twoWay;
  for (std::size_t from = 0; from < limit;) {
    std::size_t want = from;
    while (want < limit && !matchesAt(pattern, bytes + want)) ++want;
    FilterFn filters[] = {filterPortable, filterVector16, filterVector32};
    for (int s = 0; s < 3; ++s) {
      if (s == 2 && !haveVector32()) continue;
      FilterBudget budget;
      budget.base = INT64_MAX / 2;
      if (filters[s](pattern, anchors, bytes, from, limit, budget) != want)
        std::abort();
    }
    if (nextShiftAnd(pattern, table, shift, bytes, limit) != want) std::abort();
    if (pattern.literal && nextTwoWay(pattern.value, pattern.length, plan,
                                      twoWay, bytes, limit) != want)
      std::abort();
    from = want + 1;
  }
  return 0;
}
