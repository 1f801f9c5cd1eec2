#include "patch/block_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavlorn {
namespace {

// The stand-in for the positioned write: records each write, and the write
// numbered `failingWrite` (from 0) puts only `failingBytes` bytes down.
struct Write {
  platform::Handle handle;
  std::uint64_t offset;
  std::size_t asked;
  std::string bytes;  // what was put down
};
std::vector<Write> recorded;
std::size_t failingWrite = ~std::size_t{0};
std::size_t failingBytes = 0;

std::size_t recordWrite(platform::Handle handle, const void* data,
                        std::size_t n, std::uint64_t offset) {
  std::size_t done = recorded.size() == failingWrite ? failingBytes : n;
  recorded.push_back(
      {handle, offset, n, std::string(static_cast<const char*>(data), done)});
  return done;
}

// Large: one for all the tests.
WriteBlock block;

constexpr platform::Handle target = 7;

void start() {
  recorded.clear();
  failingWrite = ~std::size_t{0};
  failingBytes = 0;
  startBlocks(block, target);
  block.writeAt = recordWrite;
}

// `count` bytes that tell their offset apart.
std::string lineBytes(std::uint64_t offset, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes += static_cast<char>((offset + i) * 7 + (offset + i) / 251);
  return bytes;
}

bool add(std::uint64_t offset, std::size_t count) {
  std::string bytes = lineBytes(offset, count);
  return addToBlock(block, offset,
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    count);
}

struct Line {
  std::uint64_t offset;
  std::size_t count;
};

struct Expected {
  std::uint64_t offset;
  std::size_t size;
};

// Lines in a run of offsets go out together; a gap, a step back or a full
// block starts the next write.
TEST(BlockWriter, GroupsLinesIntoWrites) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<Expected> writes;
  };
  std::vector<Line> fullBy16, fullBy100, fullPlusOne;
  for (std::uint64_t at = 0; at < writeBlockSize; at += 16)
    fullBy16.push_back({at, 16});
  fullPlusOne = fullBy16;
  fullPlusOne.push_back({writeBlockSize, 16});
  // 655 lines of 100 fill 65500 bytes; the next would not fit.
  for (std::uint64_t at = 0; at < 656 * 100; at += 100)
    fullBy100.push_back({at, 100});
  const Case cases[] = {
      {"one line", {{32, 16}}, {{32, 16}}},
      {"following", {{0, 16}, {16, 16}, {32, 5}}, {{0, 37}}},
      {"short line in the middle", {{0, 16}, {16, 3}, {19, 16}}, {{0, 35}}},
      {"gap", {{0, 16}, {32, 16}}, {{0, 16}, {32, 16}}},
      {"one byte gap", {{0, 16}, {17, 16}}, {{0, 16}, {17, 16}}},
      {"back", {{32, 16}, {0, 16}}, {{32, 16}, {0, 16}}},
      {"back onto itself", {{0, 16}, {16, 16}, {16, 16}}, {{0, 32}, {16, 16}}},
      {"runs",
       {{0, 8}, {8, 8}, {100, 8}, {108, 8}, {116, 1}},
       {{0, 16}, {100, 17}}},
      {"full block exactly", fullBy16, {{0, writeBlockSize}}},
      {"full block and one",
       fullPlusOne,
       {{0, writeBlockSize}, {writeBlockSize, 16}}},
      {"no room for the next", fullBy100, {{0, 65500}, {65500, 100}}},
      {"far offset",
       {{~std::uint64_t{0} - 32, 16}, {~std::uint64_t{0} - 16, 16}},
       {{~std::uint64_t{0} - 32, 32}}},
  };
  for (const Case& c : cases) {
    start();
    for (const Line& line : c.lines)
      ASSERT_TRUE(add(line.offset, line.count)) << c.name;
    ASSERT_TRUE(flushBlock(block)) << c.name;
    EXPECT_EQ(block.linesWritten, c.lines.size()) << c.name;
    ASSERT_EQ(recorded.size(), c.writes.size()) << c.name;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
      EXPECT_EQ(recorded[i].handle, target) << c.name;
      EXPECT_EQ(recorded[i].offset, c.writes[i].offset)
          << c.name << ", write " << i;
      EXPECT_EQ(recorded[i].asked, c.writes[i].size)
          << c.name << ", write " << i;
      EXPECT_TRUE(recorded[i].bytes ==
                  lineBytes(c.writes[i].offset, c.writes[i].size))
          << c.name << ", write " << i << ": the bytes differ";
    }
    // Flushing again writes nothing more.
    EXPECT_TRUE(flushBlock(block)) << c.name;
    EXPECT_EQ(recorded.size(), c.writes.size()) << c.name;
  }
}

// A write that stops partway: how far the file got, and how many lines it
// holds whole, counting the lines of earlier blocks.
TEST(BlockWriter, PartialWrite) {
  // Two blocks: three lines of 16 from 0, then 16, 16 and 5 from 100.
  const std::vector<Line> lines = {{0, 16},   {16, 16},  {32, 16},
                                   {100, 16}, {116, 16}, {132, 5}};
  struct Case {
    const char* name;
    std::size_t failingWrite, failingBytes;
    std::uint64_t reached, linesWritten;
  };
  // clang-format off
  const Case cases[] = {
    {"at the block start",       0, 0,  0,   0},
    {"inside the first line",    0, 1,  1,   0},
    {"before the first line end", 0, 15, 15, 0},
    {"on the first line end",    0, 16, 16,  1},
    {"inside the second line",   0, 20, 20,  1},
    {"on the second line end",   0, 32, 32,  2},
    {"one short of the end",     0, 47, 47,  2},
    {"later block, at its start", 1, 0, 100, 3},
    {"later block, inside",      1, 10, 110, 3},
    {"later block, on a line end", 1, 16, 116, 4},
    {"later block, short line",  1, 33, 133, 5},
    {"later block, one short",   1, 36, 136, 5},
  };
  // clang-format on
  for (const Case& c : cases) {
    start();
    failingWrite = c.failingWrite;
    failingBytes = c.failingBytes;
    bool ok = true;
    std::size_t added = 0;
    for (const Line& line : lines) {
      ok = add(line.offset, line.count);
      if (!ok) break;
      ++added;
    }
    // The first block goes out when the line at 100 comes: that add fails.
    EXPECT_EQ(ok, c.failingWrite != 0) << c.name;
    EXPECT_EQ(added, c.failingWrite == 0 ? 3u : lines.size()) << c.name;
    if (ok) ok = flushBlock(block);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(recorded.size(), c.failingWrite + 1) << c.name;
    EXPECT_EQ(block.reached, c.reached) << c.name;
    EXPECT_EQ(block.linesWritten, c.linesWritten) << c.name;
  }
}

// A block that fills up and fails on its last line counts all the others.
TEST(BlockWriter, PartialWriteOfAFullBlock) {
  struct Case {
    const char* name;
    std::size_t failingBytes;
    std::uint64_t linesWritten;
  };
  const std::size_t lines = writeBlockSize / 16;
  const Case cases[] = {
      {"one byte short", writeBlockSize - 1, lines - 1},
      {"one line short", writeBlockSize - 16, lines - 1},
      {"inside the one before", writeBlockSize - 17, lines - 2},
  };
  for (const Case& c : cases) {
    start();
    failingWrite = 0;
    failingBytes = c.failingBytes;
    for (std::uint64_t at = 0; at < writeBlockSize; at += 16)
      ASSERT_TRUE(add(at, 16)) << c.name;
    EXPECT_TRUE(recorded.empty()) << c.name;
    EXPECT_FALSE(add(writeBlockSize, 16)) << c.name;
    EXPECT_EQ(block.reached, c.failingBytes) << c.name;
    EXPECT_EQ(block.linesWritten, c.linesWritten) << c.name;
  }
}

}  // namespace
}  // namespace tavlorn
