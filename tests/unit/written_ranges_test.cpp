#include "patch/written_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tavlorn {
namespace {

struct Line {
  std::uint64_t start, end;  // line numbers are the index + 1
};

// The caller's side, as the patch's check does it: each line claimed in
// turn, the earlier ones replayed when the in-order path ends.
int claimAll(WrittenRanges& ranges, const std::vector<Line>& lines) {
  int outOfOrder = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::uint64_t n = i + 1;
    if (addRange(ranges, lines[i].start, lines[i].end, n) ==
        RangeAdd::outOfOrder) {
      ++outOfOrder;
      for (std::size_t j = 0; j < i; ++j)
        replayRange(ranges, lines[j].start, lines[j].end, j + 1);
      EXPECT_EQ(addRange(ranges, lines[i].start, lines[i].end, n),
                RangeAdd::added);
    }
  }
  return outOfOrder;
}

// By the definition: a line is reported when its bytes meet those of a
// line with a lower number.
std::vector<std::uint64_t> overlapsByHand(const std::vector<Line>& lines) {
  std::vector<std::uint64_t> found;
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (lines[j].start < lines[i].end && lines[i].start < lines[j].end) {
        found.push_back(i + 1);
        break;
      }
  return found;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> mergedByHand(
    std::vector<Line> lines) {
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.start < b.start; });
  std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
  for (const Line& l : lines) {
    if (!merged.empty() && l.start <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, l.end);
    } else {
      merged.push_back({l.start, l.end});
    }
  }
  return merged;
}

void collect(void* context, std::uint64_t start, std::uint64_t end) {
  static_cast<std::vector<std::pair<std::uint64_t, std::uint64_t>>*>(context)
      ->push_back({start, end});
}

// Checks findOverlaps and visitMerged against the definitions.
void expectAsByHand(WrittenRanges& ranges, const std::vector<Line>& lines,
                    const std::string& label) {
  Overlaps overlaps;
  ASSERT_TRUE(findOverlaps(ranges, overlaps)) << label;
  std::vector<std::uint64_t> want = overlapsByHand(lines);
  EXPECT_EQ(overlaps.count, want.size()) << label;
  std::vector<std::uint64_t> first;
  for (std::size_t i = 0; i < overlaps.kept; ++i) {
    first.push_back(overlaps.first[i].line);
    const Line& l = lines[overlaps.first[i].line - 1];
    EXPECT_EQ(overlaps.first[i].start, l.start) << label;
    EXPECT_EQ(overlaps.first[i].end, l.end) << label;
  }
  want.resize(std::min(want.size(), maxOverlapsKept));
  EXPECT_EQ(first, want) << label;
  if (ranges.inOrder) return;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
  ASSERT_TRUE(visitMerged(ranges, collect, &merged)) << label;
  EXPECT_EQ(merged, mergedByHand(lines)) << label;
}

// Ranges in order of offset, touching or apart: nothing is kept but the
// last end, and nothing overlaps.
TEST(WrittenRanges, InOrderKeepsNothing) {
  const std::vector<std::vector<Line>> cases = {
      {{0, 16}},
      {{0, 16}, {16, 32}, {32, 48}},
      {{0, 16}, {100, 116}, {1000, 1001}},
      {{0, 1}, {~std::uint64_t{0} - 1, ~std::uint64_t{0}}},
  };
  for (const std::vector<Line>& lines : cases) {
    WrittenRanges ranges;
    EXPECT_EQ(claimAll(ranges, lines), 0);
    EXPECT_TRUE(ranges.inOrder);
    EXPECT_EQ(ranges.records, 0u);
    EXPECT_EQ(ranges.inOrderEnd, lines.back().end);
    expectAsByHand(ranges, lines, "in order");
  }
}

// Lines out of order or meeting: the table of cases, against the
// definitions.
TEST(WrittenRanges, OverlapsAndMerges) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"a line twice", {{0, 16}, {0, 16}}},
      {"one byte into the last", {{0, 16}, {15, 20}}},
      {"touching out of order", {{16, 32}, {0, 16}}},
      {"back into a gap", {{0, 8}, {16, 24}, {8, 16}}},
      {"inside an earlier one", {{0, 16}, {32, 48}, {4, 8}}},
      {"around an earlier one", {{4, 8}, {32, 48}, {0, 16}}},
      // Line 3 meets only line 2, which meets line 1: line 3 is reported
      // too, as it writes bytes another line writes.
      {"a chain", {{0, 4}, {2, 6}, {5, 8}}},
      // The later line meets an earlier one that starts after it.
      {"earlier line starts later", {{10, 20}, {30, 40}, {5, 12}}},
      {"lower line starts later", {{30, 40}, {10, 20}, {5, 12}, {0, 1}}},
      {"many at one offset", {{0, 2}, {0, 2}, {0, 2}, {0, 1}, {1, 2}}},
      {"apart, reversed", {{48, 64}, {32, 48}, {16, 32}, {0, 16}}},
  };
  for (const Case& c : cases) {
    WrittenRanges ranges;
    claimAll(ranges, c.lines);
    expectAsByHand(ranges, c.lines, c.name);
    closeWrittenRanges(ranges);
  }
}

// Random lines, with the buffer made small so that runs go to the scratch
// file and are merged in several rounds: the same answers as by hand, and
// the first reported lines in order of number.
TEST(WrittenRanges, RandomLinesThroughTheScratchFile) {
  std::mt19937 pick(18);
  for (int round = 0; round < 30; ++round) {
    std::vector<Line> lines;
    std::size_t count = 1 + pick() % 600;
    std::uint64_t span = 1 + pick() % 4000;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t start = pick() % span;
      lines.push_back({start, start + 1 + pick() % 100});
    }
    for (std::size_t runRecords : {defaultRunRecords, std::size_t{16}}) {
      WrittenRanges ranges;
      ranges.runRecords = runRecords;
      ranges.fanIn = 4;
      claimAll(ranges, lines);
      std::string label = "round " + std::to_string(round) + " run " +
                          std::to_string(runRecords);
      expectAsByHand(ranges, lines, label);
      if (runRecords == 16 && !ranges.inOrder && count > 16) {
        EXPECT_NE(ranges.spill, platform::noHandle) << label;
      }
      closeWrittenRanges(ranges);
    }
  }
}

// Lines every one apart, in reverse: nothing overlaps, and every range is
// listed, merged where they touch.
TEST(WrittenRanges, ReversedLinesApart) {
  std::vector<Line> lines;
  for (std::uint64_t i = 2000; i-- > 0;) lines.push_back({i * 32, i * 32 + 16});
  WrittenRanges ranges;
  ranges.runRecords = 64;
  ranges.fanIn = 3;
  claimAll(ranges, lines);
  expectAsByHand(ranges, lines, "reversed");
  closeWrittenRanges(ranges);
}

#if !defined(_WIN32)
// Lines out of order past what the memory keeps, with no folder for the
// scratch file: the check cannot be made, and the status says why with the
// system's cause.
TEST(WrittenRanges, NoRoomForTheScratchFile) {
  const char* was = std::getenv("TMPDIR");
  std::string saved = was ? was : "";
  setenv("TMPDIR", "/nonexistent-tavlorn-folder", 1);
  std::vector<Line> lines;
  for (std::uint64_t i = 200; i-- > 0;) lines.push_back({i * 32, i * 32 + 16});
  WrittenRanges ranges;
  ranges.runRecords = 16;
  claimAll(ranges, lines);
  Overlaps overlaps;
  EXPECT_FALSE(findOverlaps(ranges, overlaps));
  EXPECT_STREQ(textOf(ranges.status.text),
               "cannot be checked: no room for a scratch file");
  EXPECT_EQ(ranges.status.error, ENOENT);
  closeWrittenRanges(ranges);
  if (was)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}
#endif

}  // namespace
}  // namespace tavlorn
