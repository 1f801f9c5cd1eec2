// The byte ranges that a dump's writing lines claim, to find the lines that
// write a byte another line writes too, in bounded memory whatever the
// number and the order of the lines.
//
// While the ranges come in order of offset, as every dump and diff the tools
// make does, a range can only meet an earlier one if it starts before the
// end of the last, and nothing else is kept. The first range out of order
// ends that: the caller replays every earlier range with replayRange, and
// from there on each range is kept as a record (start, end, line). Records
// fill a buffer of fixed size, which is sorted by offset and written to a
// scratch file as a run when full. After the last line the runs are merged
// in order of offset: findOverlaps sweeps them for lines whose bytes meet
// those of a line with a lower number, and visitMerged gives the ranges
// merged where they meet. Time O(n log n), memory the buffer and a little.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/status.h"
#include "platform/platform.h"

namespace tavlorn {

// One writing line's bytes, [start, end), end - start at most a line's
// width.
struct RangeRecord {
  std::uint64_t start;
  std::uint64_t end;
  std::uint64_t line;
};

// 6 MiB of records a run; a merge takes up to 64 runs at a time.
constexpr std::size_t defaultRunRecords = std::size_t{1} << 18;
constexpr std::size_t maxFanIn = 64;

struct WrittenRanges {
  // Tests make these small to reach the scratch file and the merges.
  std::size_t runRecords = defaultRunRecords;
  std::size_t fanIn = maxFanIn;  // 2 to maxFanIn
  bool inOrder = true;
  std::uint64_t inOrderEnd = 0;
  std::uint64_t records = 0;  // kept since the in-order path ended
  std::vector<RangeRecord> buffer;
  platform::Handle spill = platform::noHandle;
  std::vector<std::uint64_t> runs;  // the record count of each run, in order
  std::uint64_t runsBase = 0;       // where the first run starts, in records
  std::uint64_t spilled = 0;        // records in the scratch file
  Status status;  // not ok once the scratch file could not be written
};

enum class RangeAdd {
  added,
  outOfOrder,  // the in-order path ends: replay the earlier ranges, then add
               // this one again
};

// Keeps a range as a record, once the in-order path has ended.
void keepRange(WrittenRanges& ranges, std::uint64_t start, std::uint64_t end,
               std::uint64_t line);

// Claims [start, end) for line `line`; end > start. Inline: it runs once a
// line, and in order it is two comparisons.
inline RangeAdd addRange(WrittenRanges& ranges, std::uint64_t start,
                         std::uint64_t end, std::uint64_t line) {
  if (ranges.inOrder) {
    if (start >= ranges.inOrderEnd) {
      ranges.inOrderEnd = end;
      return RangeAdd::added;
    }
    ranges.inOrder = false;
    return RangeAdd::outOfOrder;
  }
  keepRange(ranges, start, end, line);
  return RangeAdd::added;
}

// Claims an earlier line's range after addRange said outOfOrder.
void replayRange(WrittenRanges& ranges, std::uint64_t start, std::uint64_t end,
                 std::uint64_t line);

// The lines found writing bytes that a line with a lower number writes too.
constexpr std::size_t maxOverlapsKept = 20;
struct Overlaps {
  std::uint64_t count = 0;
  // The first of them by line number, in order, with their ranges.
  RangeRecord first[maxOverlapsKept];
  std::size_t kept = 0;
};

// After the last line. False when the scratch file failed (ranges.status).
bool findOverlaps(WrittenRanges& ranges, Overlaps& overlaps);

// Calls visit(start, end) for the claimed ranges kept as records, merged
// where they meet or touch, in order of offset; false when the scratch
// file failed.
bool visitMerged(WrittenRanges& ranges,
                 void (*visit)(void* context, std::uint64_t start,
                               std::uint64_t end),
                 void* context);

// Drops the buffer and the scratch file.
void closeWrittenRanges(WrittenRanges& ranges);

}  // namespace tavlorn
