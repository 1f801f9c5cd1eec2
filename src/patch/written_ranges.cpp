#include "patch/written_ranges.h"

#include <algorithm>

#include "patch/patch_report.h"

namespace tavlorn {

namespace {

bool byOffset(const RangeRecord& a, const RangeRecord& b) {
  return a.start != b.start ? a.start < b.start : a.line < b.line;
}

bool writeRecords(WrittenRanges& ranges, const RangeRecord* records,
                  std::size_t n) {
  std::size_t bytes = n * sizeof(RangeRecord);
  if (platform::writeAt(ranges.spill, records, bytes,
                        ranges.spilled * sizeof(RangeRecord)) != bytes) {
    ranges.status = scratchFailure(platform::lastError());
    return false;
  }
  ranges.spilled += n;
  return true;
}

// Sorts the buffer and moves it to the scratch file as one run.
bool spillBuffer(WrittenRanges& ranges) {
  if (ranges.buffer.empty()) return true;
  if (ranges.spill == platform::noHandle &&
      !platform::createScratch(&ranges.spill)) {
    ranges.status = scratchFailure(platform::lastError());
    return false;
  }
  std::sort(ranges.buffer.begin(), ranges.buffer.end(), byOffset);
  if (!writeRecords(ranges, ranges.buffer.data(), ranges.buffer.size()))
    return false;
  ranges.runs.push_back(ranges.buffer.size());
  ranges.buffer.clear();
  return true;
}

void keep(WrittenRanges& ranges, std::uint64_t start, std::uint64_t end,
          std::uint64_t line) {
  if (!ok(ranges.status)) return;
  if (ranges.buffer.capacity() < ranges.runRecords)
    ranges.buffer.reserve(ranges.runRecords);
  if (ranges.buffer.size() == ranges.runRecords && !spillBuffer(ranges)) return;
  ranges.buffer.push_back(RangeRecord{start, end, line});
  ++ranges.records;
}

// One run being read back in pieces into its share of the buffer.
struct RunCursor {
  std::uint64_t next, end;  // records in the scratch file
  RangeRecord* piece;
  std::size_t room, have, at;
};

bool refill(WrittenRanges& ranges, RunCursor& c) {
  std::uint64_t left = c.end - c.next;
  std::size_t n = left < c.room ? static_cast<std::size_t>(left) : c.room;
  long want = static_cast<long>(n * sizeof(RangeRecord));
  if (n > 0 &&
      platform::readAt(ranges.spill, c.piece, static_cast<std::size_t>(want),
                       c.next * sizeof(RangeRecord)) != want) {
    ranges.status = scratchFailure(platform::lastError());
    return false;
  }
  c.next += n;
  c.have = n;
  c.at = 0;
  return true;
}

// Merges runs [first, first + count) of the scratch file, calling
// take(record) in order of offset; `out` (room records) is left for the
// caller's own output.
template <typename Take>
bool mergeRuns(WrittenRanges& ranges, std::size_t first, std::size_t count,
               std::size_t outRoom, Take take) {
  RunCursor cursors[maxFanIn];
  std::uint64_t at = ranges.runsBase;
  for (std::size_t i = 0; i < first; ++i) at += ranges.runs[i];
  std::size_t room = (ranges.runRecords - outRoom) / count;
  std::size_t heap[maxFanIn], size = 0;
  auto less = [&](std::size_t a, std::size_t b) {
    return byOffset(cursors[a].piece[cursors[a].at],
                    cursors[b].piece[cursors[b].at]);
  };
  auto siftDown = [&](std::size_t i) {
    for (;;) {
      std::size_t smallest = i, l = 2 * i + 1, r = l + 1;
      if (l < size && less(heap[l], heap[smallest])) smallest = l;
      if (r < size && less(heap[r], heap[smallest])) smallest = r;
      if (smallest == i) return;
      std::swap(heap[i], heap[smallest]);
      i = smallest;
    }
  };
  for (std::size_t i = 0; i < count; ++i) {
    RunCursor& c = cursors[i];
    c.next = at;
    c.end = at + ranges.runs[first + i];
    at = c.end;
    c.piece = ranges.buffer.data() + outRoom + i * room;
    c.room = room;
    if (!refill(ranges, c)) return false;
    if (c.have) heap[size++] = i;
  }
  for (std::size_t i = size; i-- > 0;) siftDown(i);
  while (size > 0) {
    RunCursor& c = cursors[heap[0]];
    take(c.piece[c.at]);
    if (++c.at == c.have && !refill(ranges, c)) return false;
    if (c.have == 0) heap[0] = heap[--size];
    siftDown(0);
  }
  return true;
}

// Merges groups of runs into longer ones, written after them in the file,
// until one merge can take them all.
bool reduceRuns(WrittenRanges& ranges) {
  std::size_t fanIn = ranges.fanIn;
  while (ranges.runs.size() > fanIn) {
    std::vector<std::uint64_t> merged;
    std::uint64_t base = ranges.spilled;
    std::size_t outRoom = ranges.runRecords / (fanIn + 1);
    for (std::size_t first = 0; first < ranges.runs.size(); first += fanIn) {
      std::size_t count = std::min(fanIn, ranges.runs.size() - first);
      RangeRecord* out = ranges.buffer.data();
      std::size_t used = 0;
      std::uint64_t written = 0;
      bool read =
          mergeRuns(ranges, first, count, outRoom, [&](const RangeRecord& r) {
            out[used++] = r;
            if (used == outRoom) {
              writeRecords(ranges, out, used);
              written += used;
              used = 0;
            }
          });
      if (!read || !ok(ranges.status) || !writeRecords(ranges, out, used))
        return false;
      merged.push_back(written + used);
    }
    ranges.runsBase = base;
    ranges.runs.swap(merged);
  }
  return !!ok(ranges.status);
}

// Calls take(record) for every kept record in order of offset.
template <typename Take>
bool forEachRecord(WrittenRanges& ranges, Take take) {
  if (!ok(ranges.status)) return false;
  if (ranges.runs.empty()) {
    std::sort(ranges.buffer.begin(), ranges.buffer.end(), byOffset);
    for (const RangeRecord& r : ranges.buffer) take(r);
    return true;
  }
  if (!spillBuffer(ranges)) return false;
  // The buffer is the merges' room from here on.
  ranges.buffer.resize(ranges.runRecords);
  bool ok =
      reduceRuns(ranges) && mergeRuns(ranges, 0, ranges.runs.size(), 0, take);
  ranges.buffer.clear();
  return ok;
}

}  // namespace

void keepRange(WrittenRanges& ranges, std::uint64_t start, std::uint64_t end,
               std::uint64_t line) {
  keep(ranges, start, end, line);
}

void replayRange(WrittenRanges& ranges, std::uint64_t start, std::uint64_t end,
                 std::uint64_t line) {
  keep(ranges, start, end, line);
}

bool findOverlaps(WrittenRanges& ranges, Overlaps& overlaps) {
  overlaps = Overlaps();
  if (ranges.inOrder) return true;
  // The records that cover the offset reached, as a staircase: ends going
  // up, lines going up, each the lowest line among those that end no
  // earlier. Records are at most a line long, so the ends lie within a
  // line's width of the offset: a few entries at most.
  struct Step {
    std::uint64_t end, line;
  };
  Step stair[128];
  std::size_t low = 0, high = 0;  // stair[low, high)
  // The one record that covers the offset and that no earlier line meets.
  bool open = false;
  RangeRecord clear{0, 0, 0};
  auto flag = [&](const RangeRecord& r) {
    ++overlaps.count;
    // Keep the lowest lines, in order.
    std::size_t i = overlaps.kept;
    if (i == maxOverlapsKept) {
      if (r.line >= overlaps.first[i - 1].line) return;
      --i;
    } else {
      ++overlaps.kept;
    }
    while (i > 0 && overlaps.first[i - 1].line > r.line) {
      overlaps.first[i] = overlaps.first[i - 1];
      --i;
    }
    overlaps.first[i] = r;
  };
  return forEachRecord(ranges, [&](const RangeRecord& r) {
    while (low < high && stair[low].end <= r.start) ++low;
    if (low == high) low = high = 0;
    if (open && clear.end <= r.start) open = false;
    if (open && clear.line > r.line) {
      flag(clear);
      open = false;
    }
    if (low < high && stair[low].line < r.line) {
      flag(r);
    } else {
      open = true;
      clear = r;
    }
    // Into the staircase, unless a step outlasts it with a lower line;
    // the steps it outlasts with a higher line go.
    bool dominated = false;
    for (std::size_t i = low; i < high && !dominated; ++i)
      dominated = stair[i].end >= r.end && stair[i].line <= r.line;
    if (dominated) return;
    std::size_t kept = 0;
    Step steps[sizeof stair / sizeof stair[0] + 1];
    for (std::size_t i = low; i < high; ++i) {
      if (stair[i].end <= r.end && stair[i].line >= r.line) continue;
      if (stair[i].end > r.end && (kept == 0 || steps[kept - 1].end <= r.end))
        steps[kept++] = Step{r.end, r.line};
      steps[kept++] = stair[i];
    }
    if (kept == 0 || steps[kept - 1].end <= r.end)
      steps[kept++] = Step{r.end, r.line};
    std::copy(steps, steps + kept, stair);
    low = 0;
    high = kept;
  });
}

bool visitMerged(WrittenRanges& ranges,
                 void (*visit)(void*, std::uint64_t, std::uint64_t),
                 void* context) {
  if (ranges.inOrder) return true;
  bool any = false;
  std::uint64_t start = 0, end = 0;
  bool ok = forEachRecord(ranges, [&](const RangeRecord& r) {
    if (any && r.start <= end) {
      if (r.end > end) end = r.end;
      return;
    }
    if (any) visit(context, start, end);
    start = r.start;
    end = r.end;
    any = true;
  });
  if (ok && any) visit(context, start, end);
  return ok;
}

void closeWrittenRanges(WrittenRanges& ranges) {
  if (ranges.spill != platform::noHandle) platform::closeFile(ranges.spill);
  ranges.spill = platform::noHandle;
  ranges.buffer.clear();
  ranges.buffer.shrink_to_fit();
}

}  // namespace tavlorn
