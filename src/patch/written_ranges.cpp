#include "patch/written_ranges.h"

#include <iterator>

namespace tavlorn {

namespace {

// Adds a range to the map; false when bytes of it are in the map already.
bool addToMap(std::map<std::uint64_t, std::uint64_t>& map, std::uint64_t start,
              std::uint64_t end) {
  auto next = map.upper_bound(start);
  if (next != map.end() && next->first < end) return false;
  if (next != map.begin()) {
    auto before = std::prev(next);
    if (before->second > start) return false;
    if (before->second == start) {
      before->second = end;
      if (next != map.end() && next->first == end) {
        before->second = next->second;
        map.erase(next);
      }
      return true;
    }
  }
  if (next != map.end() && next->first == end) {
    std::uint64_t last = next->second;
    map.erase(next);
    map[start] = last;
    return true;
  }
  map[start] = end;
  return true;
}

}  // namespace

RangeAdd addRange(WrittenRanges& ranges, std::uint64_t start,
                  std::uint64_t end) {
  if (ranges.inOrder) {
    if (start >= ranges.inOrderEnd) {
      ranges.inOrderEnd = end;
      return RangeAdd::added;
    }
    ranges.inOrder = false;
    return RangeAdd::outOfOrder;
  }
  return addToMap(ranges.map, start, end) ? RangeAdd::added
                                          : RangeAdd::overlaps;
}

void replayRange(WrittenRanges& ranges, std::uint64_t start,
                 std::uint64_t end) {
  addToMap(ranges.map, start, end);
}

}  // namespace tavlorn
