// The byte ranges that a dump's writing lines have claimed so far, to refuse
// a byte written twice.
//
// While the ranges come in order of offset, as every dump and diff the tools
// make does, a range can only meet an earlier one if it starts before the end
// of the last, and nothing else is kept: memory stays the same however many
// lines there are. The first range out of order ends that: the caller then
// replays every earlier range with replayRange, and from there on the
// ranges are kept in a map, merged where they touch.
#pragma once

#include <cstdint>
#include <map>

namespace tavlorn {

struct WrittenRanges {
  bool inOrder = true;
  std::uint64_t inOrderEnd = 0;
  std::map<std::uint64_t, std::uint64_t> map;  // start -> end, merged
};

enum class RangeAdd {
  added,
  overlaps,    // bytes of it were claimed already
  outOfOrder,  // the in-order path ends: replay the earlier ranges, then
               // add this one again
};

// Claims [start, end), end > start.
RangeAdd addRange(WrittenRanges& ranges, std::uint64_t start,
                  std::uint64_t end);

// Claims an earlier range after addRange said outOfOrder; the earlier
// ranges never overlap one another.
void replayRange(WrittenRanges& ranges, std::uint64_t start, std::uint64_t end);

}  // namespace tavlorn
