#include "patch/hunk_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavlorn {
namespace {

HunkHeader header(std::uint64_t a, std::uint64_t m, std::uint64_t b,
                  std::uint64_t n) {
  HunkHeader h;
  h.oldSpan = {a, m};
  h.newSpan = {b, n};
  return h;
}

PatchLine lineOf(char sign, bool reverse) {
  std::string text = std::string(1, sign) + "00000000h: ";
  return classifyPatchLine(text.data(), text.size(), reverse);
}

// "e@0:5" for an expected piece of 5 bytes at 0, "w@5:1" written, "s@.."
// skipped, each with the index of its first byte in the line.
std::string describe(const LinePieces& p) {
  if (p.fault != SplitFault::none) return "fault";
  std::string s;
  for (std::size_t i = 0; i < p.count; ++i) {
    const LinePiece& q = p.piece[i];
    char use = q.use == PieceUse::expect  ? 'e'
               : q.use == PieceUse::write ? 'w'
                                          : 's';
    s += std::string(s.empty() ? "" : " ") + use + std::to_string(q.first) +
         "@" + std::to_string(q.offset) + ":" + std::to_string(q.count);
  }
  return s;
}

// One hunk that inserts a byte at 5 (OLD 16 bytes, NEW 17), its 8-byte
// lines read every way a run takes them.
TEST(HunkRules, LinesSplitIntoExpectedAndWrittenBytes) {
  struct Case {
    const char* name;
    bool reverse, check;
    char sign;
    std::uint64_t offset;
    const char* pieces;
  };
  // clang-format off
  const Case cases[] = {
    // Forward: OLD's lines stand where they are; NEW's line around the
    // insertion writes one byte and expects the shared ones moved back.
    {"old line",          false, false, '-', 0, "e0@0:8"},
    {"new line",          false, false, '+', 0, "e0@0:5 w5@5:1 e6@5:2"},
    {"context after",     false, false, ' ', 8, "e0@8:8"},
    // -R: FILE is NEW; OLD's bytes after the span sit one further on.
    {"-R new line",       true,  false, '+', 0, "e0@0:8"},
    {"-R old line",       true,  false, '-', 0, "e0@0:5 e5@6:3"},
    {"-R context after",  true,  false, ' ', 8, "e0@9:8"},
    // --check: FILE should be NEW already; OLD's span bytes are gone.
    {"check new line",    false, true,  '+', 0, "e0@0:8"},
    {"check old line",    false, true,  '-', 0, "e0@0:5 e5@6:3"},
    {"check context",     false, true,  ' ', 8, "e0@9:8"},
    {"-R check old line", true,  true,  '-', 0, "e0@0:8"},
    {"-R check new line", true,  true,  '+', 0, "e0@0:5 s5@5:1 e6@5:2"},
  };
  // clang-format on
  for (const Case& c : cases) {
    HunkTracker t;
    startHunkTracker(t, c.reverse, c.check);
    ASSERT_EQ(takeHunk(t, header(5, 0, 5, 1)), HunkFault::none) << c.name;
    PatchLine line = lineOf(c.sign, c.reverse);
    EXPECT_EQ(describe(splitLine(t, line, c.offset, 8)), c.pieces) << c.name;
  }
}

TEST(HunkRules, LinesThatBreakTheirHunk) {
  HunkTracker t;
  startHunkTracker(t, false, false);
  takeHunk(t, header(3, 2, 3, 4));
  EXPECT_EQ(splitLine(t, lineOf(' ', false), 0, 8).fault,
            SplitFault::contextInSpan);
  EXPECT_EQ(splitLine(t, lineOf(' ', false), 5, 8).fault, SplitFault::none);
  // The new bytes once, in order: again from the start is out of order.
  PatchLine plus = lineOf('+', false);
  EXPECT_EQ(describe(splitLine(t, plus, 0, 5)), "e0@0:3 w3@3:2");
  EXPECT_EQ(splitLine(t, plus, 0, 5).fault, SplitFault::outOfOrder);
  EXPECT_EQ(describe(splitLine(t, plus, 5, 3)), "w0@5:2 e2@5:1");
  // Until OLD's line shows the two bytes the hunk replaces.
  EXPECT_EQ(endHunks(t), HunkFault::unshown);
  EXPECT_EQ(describe(splitLine(t, lineOf('-', false), 0, 8)), "e0@0:8");
  EXPECT_EQ(endHunks(t), HunkFault::none);
  // Shared bytes that would lie before FILE's first byte.
  HunkTracker far;
  startHunkTracker(far, false, false);
  takeHunk(far, header(2, 0, 10, 1));
  EXPECT_EQ(splitLine(far, plus, 0, 8).fault, SplitFault::outside);
}

// Each side of a hunk shown whole: every byte of a span, in order, or for a
// side with no bytes the line at the hunk's offset.
TEST(HunkRules, LinesShowBothSides) {
  struct Line {
    char sign;
    std::uint64_t offset, n;
  };
  struct Case {
    const char* name;
    HunkHeader hunk;
    std::vector<Line> lines;
    HunkFault fault;
  };
  // 100 bytes removed at 0x400 (lines of 16), NEW's line there shown.
  const HunkHeader removes = header(0x400, 100, 0x400, 0);
  std::vector<Line> all;
  for (std::uint64_t at = 0x400; at < 0x470; at += 16)
    all.push_back({'-', at, 16});
  all.push_back({'+', 0x400, 16});
  std::vector<Line> middleGone = all;
  middleGone.erase(middleGone.begin() + 3);
  std::vector<Line> noNewLine(all.begin(), all.end() - 1);
  const Case cases[] = {
      {"as the diff shows it", removes, all, HunkFault::none},
      {"a line of the middle gone", removes, middleGone, HunkFault::unshown},
      {"no lines at all", removes, {}, HunkFault::unshown},
      {"the side with no bytes not shown", removes, noNewLine,
       HunkFault::unshown},
      // Both offsets moved back by one: the first byte removed is shown by
      // no line, and NEW's line does not start at, hold or end at 0x3FF.
      {"moved back by one", header(0x3FF, 100, 0x3FF, 0), all,
       HunkFault::unshown},
      // An insertion anchored by OLD's line that ends where it inserts.
      {"insertion at a line's end",
       header(0x10, 0, 0x10, 2),
       {{'-', 0, 16}, {'+', 0x10, 2}},
       HunkFault::none},
      {"insertion not anchored",
       header(0x10, 0, 0x10, 2),
       {{'+', 0x10, 2}},
       HunkFault::unshown},
      // Nothing to show where a side is empty.
      {"into an empty file",
       header(0, 0, 0, 4),
       {{'+', 0, 4}},
       HunkFault::none},
  };
  for (const Case& c : cases) {
    HunkTracker t;
    startHunkTracker(t, false, false);
    ASSERT_EQ(takeHunk(t, c.hunk), HunkFault::none) << c.name;
    for (const Line& l : c.lines) {
      LinePieces pieces = splitLine(t, lineOf(l.sign, false), l.offset,
                                    static_cast<std::size_t>(l.n));
      EXPECT_EQ(pieces.fault, SplitFault::none) << c.name;
    }
    EXPECT_EQ(endHunks(t), c.fault) << c.name;
  }
}

TEST(HunkRules, HunksFollowEachOther) {
  struct Case {
    const char* name;
    std::vector<HunkHeader> hunks;
    std::vector<std::uint64_t> newBytesGiven;  // per hunk
    HunkFault last;                            // of the last takeHunk
  };
  const Case cases[] = {
      {"in order",
       {header(5, 2, 5, 3), header(10, 0, 11, 1)},
       {3, 1},
       HunkFault::none},
      {"touching",
       {header(5, 2, 5, 3), header(7, 1, 8, 0)},
       {3, 0},
       HunkFault::none},
      {"overlapping",
       {header(5, 2, 5, 3), header(6, 1, 9, 1)},
       {3, 1},
       HunkFault::backwards},
      {"unequal stretch",
       {header(5, 2, 5, 3), header(10, 0, 12, 1)},
       {3, 1},
       HunkFault::unequal},
      {"first moved", {header(5, 2, 6, 3)}, {3}, HunkFault::unequal},
      {"bytes missing",
       {header(5, 2, 5, 3), header(10, 0, 11, 1)},
       {2, 1},
       HunkFault::incomplete},
  };
  for (const Case& c : cases) {
    HunkTracker t;
    startHunkTracker(t, false, false);
    HunkFault fault = HunkFault::none;
    for (std::size_t i = 0; i < c.hunks.size(); ++i) {
      fault = endHunks(t);
      if (fault == HunkFault::none) fault = takeHunk(t, c.hunks[i]);
      // As if the hunk's lines showed both sides.
      t.covered = c.newBytesGiven[i];
      t.fromShown = {c.hunks[i].oldSpan.length, false, true};
      t.toShown = {c.newBytesGiven[i], false, true};
    }
    EXPECT_EQ(fault, c.last) << c.name;
  }
}

TEST(HunkRules, ResultSize) {
  HunkTracker t;
  startHunkTracker(t, false, false);
  takeHunk(t, header(5, 2, 5, 3));
  takeHunk(t, header(10, 0, 11, 1));
  std::uint64_t size = 0;
  ASSERT_TRUE(resultSize(t, 20, size));
  EXPECT_EQ(size, 22u);
  EXPECT_FALSE(resultSize(t, 1, size));  // takes more than FILE holds
  takeHunk(t, header(12, 0, 14, ~std::uint64_t{0} - 14));
  EXPECT_FALSE(resultSize(t, 20, size));  // past 2^64 - 1
}

}  // namespace
}  // namespace tavlorn
