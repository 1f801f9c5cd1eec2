#include "patch/written_ranges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavlorn {
namespace {

using Map = std::map<std::uint64_t, std::uint64_t>;

const char* addName(RangeAdd add) {
  switch (add) {
    case RangeAdd::added:
      return "added";
    case RangeAdd::overlaps:
      return "overlaps";
    case RangeAdd::outOfOrder:
      return "outOfOrder";
  }
  return "?";
}

std::string mapText(const Map& map) {
  std::ostringstream out;
  for (const auto& range : map)
    out << "[" << range.first << "," << range.second << ")";
  return out.str();
}

struct Range {
  std::uint64_t start, end;
};

// The caller's side, as the patch's check does it: the ranges claimed so
// far, replayed when the in-order path ends.
struct Claims {
  WrittenRanges ranges;
  std::vector<Range> claimed;
  int outOfOrder = 0;  // how often addRange said so

  RangeAdd claim(Range r) {
    RangeAdd add = addRange(ranges, r.start, r.end);
    if (add == RangeAdd::outOfOrder) {
      ++outOfOrder;
      for (const Range& earlier : claimed)
        replayRange(ranges, earlier.start, earlier.end);
      add = addRange(ranges, r.start, r.end);
    }
    if (add == RangeAdd::added) claimed.push_back(r);
    return add;
  }
};

// Ranges in order of offset: touching or apart they are added, and nothing
// is kept but the last end.
TEST(WrittenRanges, InOrder) {
  struct Case {
    const char* name;
    std::vector<Range> ranges;
  };
  const Case cases[] = {
      {"one", {{0, 16}}},
      {"touching", {{0, 16}, {16, 32}, {32, 48}}},
      {"apart", {{0, 16}, {100, 116}, {1000, 1001}}},
      {"single bytes", {{5, 6}, {6, 7}, {8, 9}}},
      {"at the top", {{0, 1}, {~std::uint64_t{0} - 1, ~std::uint64_t{0}}}},
  };
  for (const Case& c : cases) {
    WrittenRanges ranges;
    for (const Range& r : c.ranges)
      EXPECT_EQ(addRange(ranges, r.start, r.end), RangeAdd::added)
          << c.name << ": [" << r.start << "," << r.end << ")";
    EXPECT_TRUE(ranges.inOrder) << c.name;
    EXPECT_TRUE(ranges.map.empty()) << c.name;
    EXPECT_EQ(ranges.inOrderEnd, c.ranges.back().end) << c.name;
  }
}

// A range that starts before the last one's end ends the in-order path,
// once: the caller replays, adds it again, and from then on the map
// answers.
TEST(WrittenRanges, LeavesTheInOrderPathOnce) {
  struct Case {
    const char* name;
    std::vector<Range> ranges;
    std::vector<RangeAdd> first;   // what addRange says to each at first
    std::vector<RangeAdd> result;  // after the replay
    Map map;
  };
  const RangeAdd added = RangeAdd::added, overlaps = RangeAdd::overlaps,
                 outOfOrder = RangeAdd::outOfOrder;
  const Case cases[] = {
      {"overlapping in order",
       {{0, 16}, {8, 24}},
       {added, outOfOrder},
       {added, overlaps},
       {{0, 16}}},
      {"the same twice",
       {{0, 16}, {0, 16}},
       {added, outOfOrder},
       {added, overlaps},
       {{0, 16}}},
      {"one byte over",
       {{0, 16}, {15, 16}},
       {added, outOfOrder},
       {added, overlaps},
       {{0, 16}}},
      {"back, apart",
       {{32, 48}, {0, 16}},
       {added, outOfOrder},
       {added, added},
       {{0, 16}, {32, 48}}},
      {"back, touching",
       {{16, 32}, {0, 16}},
       {added, outOfOrder},
       {added, added},
       {{0, 32}}},
      {"back, then forward",
       {{32, 48}, {0, 16}, {48, 64}, {100, 101}},
       {added, outOfOrder, added, added},
       {added, added, added, added},
       {{0, 16}, {32, 64}, {100, 101}}},
      {"back, then into the gap",
       {{0, 16}, {32, 48}, {8, 9}, {16, 32}},
       {added, added, outOfOrder, added},
       {added, added, overlaps, added},
       {{0, 48}}},
      {"back twice",
       {{64, 80}, {32, 48}, {0, 16}, {40, 41}},
       {added, outOfOrder, added, overlaps},
       {added, added, added, overlaps},
       {{0, 16}, {32, 48}, {64, 80}}},
  };
  for (const Case& c : cases) {
    // What addRange itself says, with the replay done by hand.
    WrittenRanges raw;
    std::vector<Range> claimed;
    for (std::size_t i = 0; i < c.ranges.size(); ++i) {
      const Range& r = c.ranges[i];
      RangeAdd add = addRange(raw, r.start, r.end);
      EXPECT_EQ(add, c.first[i])
          << c.name << ", range " << i << ": " << addName(add);
      if (add == RangeAdd::outOfOrder) {
        EXPECT_FALSE(raw.inOrder) << c.name;
        EXPECT_TRUE(raw.map.empty()) << c.name << ": " << mapText(raw.map);
        for (const Range& earlier : claimed)
          replayRange(raw, earlier.start, earlier.end);
        add = addRange(raw, r.start, r.end);
      }
      EXPECT_EQ(add, c.result[i])
          << c.name << ", range " << i << ": " << addName(add);
      if (add == RangeAdd::added) claimed.push_back(r);
    }
    EXPECT_EQ(mapText(raw.map), mapText(c.map)) << c.name;

    Claims claims;
    for (const Range& r : c.ranges) claims.claim(r);
    EXPECT_EQ(claims.outOfOrder, 1) << c.name;
  }
}

// Once in the map: what a new range meets, and the map after it. The map
// starts as [100,200) [300,400).
TEST(WrittenRanges, MapMergesAndRefuses) {
  struct Case {
    const char* name;
    Range range;
    RangeAdd add;
    Map map;
  };
  const RangeAdd added = RangeAdd::added, overlaps = RangeAdd::overlaps;
  // clang-format off
  const Case cases[] = {
    {"apart, before",       {0, 50},    added,    {{0, 50}, {100, 200}, {300, 400}}},
    {"apart, between",      {250, 260}, added,    {{100, 200}, {250, 260}, {300, 400}}},
    {"apart, after",        {500, 600}, added,    {{100, 200}, {300, 400}, {500, 600}}},
    {"touching the start",  {50, 100},  added,    {{50, 200}, {300, 400}}},
    {"touching the end",    {200, 250}, added,    {{100, 250}, {300, 400}}},
    {"touching both",       {200, 300}, added,    {{100, 400}}},
    {"touching the last",   {400, 401}, added,    {{100, 200}, {300, 401}}},
    {"touching next only",  {250, 300}, added,    {{100, 200}, {250, 400}}},
    {"one byte into start", {50, 101},  overlaps, {{100, 200}, {300, 400}}},
    {"one byte into end",   {199, 250}, overlaps, {{100, 200}, {300, 400}}},
    {"the same",            {100, 200}, overlaps, {{100, 200}, {300, 400}}},
    {"same start",          {100, 101}, overlaps, {{100, 200}, {300, 400}}},
    {"inside",              {150, 160}, overlaps, {{100, 200}, {300, 400}}},
    {"around",              {50, 250},  overlaps, {{100, 200}, {300, 400}}},
    {"across the gap",      {199, 301}, overlaps, {{100, 200}, {300, 400}}},
    {"into the next",       {250, 301}, overlaps, {{100, 200}, {300, 400}}},
    {"last byte",           {399, 400}, overlaps, {{100, 200}, {300, 400}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    WrittenRanges ranges;
    ASSERT_EQ(addRange(ranges, 300, 400), RangeAdd::added);
    ASSERT_EQ(addRange(ranges, 100, 200), RangeAdd::outOfOrder);
    replayRange(ranges, 300, 400);
    ASSERT_EQ(addRange(ranges, 100, 200), RangeAdd::added);
    RangeAdd add = addRange(ranges, c.range.start, c.range.end);
    EXPECT_EQ(add, c.add) << c.name << ": " << addName(add);
    EXPECT_EQ(mapText(ranges.map), mapText(c.map)) << c.name;
  }
}

// Merged ranges still refuse every byte they cover: a map of many touching
// pieces added in a scrambled order ends as one range.
TEST(WrittenRanges, ScrambledPiecesMergeIntoOne) {
  Claims claims;
  const std::uint64_t order[] = {5, 3, 9, 0, 7, 1, 8, 2, 6, 4};
  for (std::uint64_t piece : order)
    EXPECT_EQ(claims.claim({piece * 10, piece * 10 + 10}), RangeAdd::added)
        << "piece " << piece;
  EXPECT_EQ(mapText(claims.ranges.map), "[0,100)");
  for (std::uint64_t at = 0; at < 100; at += 7)
    EXPECT_EQ(claims.claim({at, at + 1}), RangeAdd::overlaps) << at;
  EXPECT_EQ(claims.claim({100, 101}), RangeAdd::added);
  EXPECT_EQ(mapText(claims.ranges.map), "[0,101)");
}

}  // namespace
}  // namespace tavlorn
