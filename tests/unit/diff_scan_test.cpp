#include "diff/diff_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/temp_files.h"

namespace tavlorn {
namespace {

using tavlorn_test::makeTempDir;
using tavlorn_test::removeTree;
using tavlorn_test::writeFile;

constexpr std::uint64_t mib = diffBlockBytes;
static_assert(diffBlockBytes == 1 << 20, "the cases are laid out for 1 MiB");

// Large: one for all the tests.
DiffScan scan;

// Bytes that differ from line to line, the same for every case.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Line `index` of width bytes as a file holds it: shorter at its end, empty
// past it.
std::string lineOf(const std::string& file, std::uint64_t index,
                   std::uint32_t width) {
  std::uint64_t at = index * width;
  if (at >= file.size()) return "";
  return file.substr(static_cast<std::size_t>(at), width);
}

// The two files on disk, opened into the scan.
class ScanFiles {
 public:
  ScanFiles(const std::string& before, const std::string& after,
            std::uint32_t width)
      : dir_(makeTempDir()) {
    open(scan.oldFile, beforePath_, dir_ + "/before.bin", before);
    open(scan.newFile, afterPath_, dir_ + "/after.bin", after);
    scan.width = width;
    scan.status = Status{};
    scan.cacheStart = scan.cacheEnd = 0;
  }
  ~ScanFiles() {
    platform::closeFile(scan.oldFile.handle);
    platform::closeFile(scan.newFile.handle);
    scan.oldFile.handle = scan.newFile.handle = platform::noHandle;
    removeTree(dir_);
  }

 private:
  static void open(DiffFile& file, std::string& kept, const std::string& path,
                   const std::string& bytes) {
    kept = path;
    writeFile(path, bytes);
    file.path = kept.c_str();
    file.handle = platform::noHandle;
    EXPECT_TRUE(platform::openForReading(path.c_str(), &file.handle)) << path;
    file.size = 0;
    EXPECT_TRUE(platform::sizeOf(file.handle, &file.size)) << path;
    EXPECT_EQ(file.size, bytes.size()) << path;
  }
  std::string dir_, beforePath_, afterPath_;
};

using Lines = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

std::string linesText(const Lines& lines) {
  std::string text;
  for (const auto& run : lines)
    text += "[" + std::to_string(run.first) + "," + std::to_string(run.second) +
            ")";
  return text;
}

// The changed lines and the bytes of the lines around each, as the diff's
// printer reads them right after finding one.
TEST(DiffScan, ChangedLinesAtTheBlockEdges) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::uint64_t beforeSize, afterSize;
    std::vector<std::uint64_t> changes;  // bytes flipped in after
    Lines changed;                       // runs of lines, [first, end)
  };
  // With width 7 a block is 1048572 bytes, with width 100 1048500: a whole
  // number of lines.
  // clang-format off
  const Case cases[] = {
    {"last byte of the first block", 16, 2 * mib + 100, 2 * mib + 100,
     {mib - 1}, {{65535, 65536}}},
    {"first byte of the second", 16, 2 * mib + 100, 2 * mib + 100,
     {mib}, {{65536, 65537}}},
    {"both sides of the edge", 16, 2 * mib + 100, 2 * mib + 100,
     {mib - 1, mib}, {{65535, 65537}}},
    {"both sides of the second edge", 16, 2 * mib + 100, 2 * mib + 100,
     {2 * mib - 1, 2 * mib}, {{131071, 131073}}},
    {"first and last byte", 16, 2 * mib + 100, 2 * mib + 100,
     {0, 2 * mib + 99}, {{0, 1}, {131078, 131079}}},
    {"width 1 at the edge", 1, mib + 5, mib + 5,
     {mib - 1, mib, mib + 4}, {{mib - 1, mib + 1}, {mib + 4, mib + 5}}},
    {"width 7, last of the first block", 7, 2 * mib + 100, 2 * mib + 100,
     {1048571}, {{149795, 149796}}},
    {"width 7, first of the second", 7, 2 * mib + 100, 2 * mib + 100,
     {1048572}, {{149796, 149797}}},
    {"width 7, at 1 MiB", 7, 2 * mib + 100, 2 * mib + 100,
     {mib - 1, mib}, {{149796, 149797}}},
    {"width 7, second edge", 7, 2 * mib + 100, 2 * mib + 100,
     {2097143, 2097144}, {{299591, 299593}}},
    {"width 100, last of the first block", 100, 2 * mib, 2 * mib,
     {1048499}, {{10484, 10485}}},
    {"width 100, first of the second", 100, 2 * mib, 2 * mib,
     {1048500}, {{10485, 10486}}},
    {"width 100, around 1 MiB", 100, 2 * mib, 2 * mib,
     {mib - 1, mib}, {{10485, 10486}}},
    {"width 100, two blocks on", 100, 3 * mib, 3 * mib,
     {2096999, 2097000, 3 * mib - 1}, {{20969, 20971}, {31457, 31458}}},
    {"identical", 100, 2 * mib + 1, 2 * mib + 1, {}, {}},
    {"both empty", 16, 0, 0, {}, {}},
    {"before empty", 16, 0, 40, {}, {{0, 3}}},
    {"after empty", 16, 40, 0, {}, {{0, 3}}},
    {"after longer, same bytes", 16, mib + 10, mib + 50, {},
     {{65536, 65540}}},
    {"before longer, same bytes", 16, mib + 50, mib + 10, {},
     {{65536, 65540}}},
    {"tail only, on a line end", 16, 2 * mib, 2 * mib + 1, {},
     {{131072, 131073}}},
    {"tail only, inside a line", 16, 3 * mib - 3, 3 * mib, {},
     {{196607, 196608}}},
    {"tail only, shorter ends on the edge", 7, 1048572, 1048572 + 20, {},
     {{149796, 149799}}},
    {"change, then the tail", 7, 1048580, 1048600, {1048572},
     {{149796, 149800}}},
    {"change before a long tail", 7, mib + 3, 2 * mib + 5, {mib - 1},
     {{149796, 299594}}},
  };
  // clang-format on
  const std::string base = pattern(3 * mib + 8);
  for (const Case& c : cases) {
    std::string before = base.substr(0, c.beforeSize);
    std::string after = base.substr(0, c.afterSize);
    for (std::uint64_t at : c.changes) after[at] ^= 0x5A;
    ScanFiles files(before, after, c.width);

    std::uint64_t larger =
        c.beforeSize > c.afterSize ? c.beforeSize : c.afterSize;
    EXPECT_EQ(lineCount(scan), (larger + c.width - 1) / c.width) << c.name;

    Lines found;
    std::size_t checked = 0;
    std::uint64_t from = 0, line = 0;
    while (nextChangedLine(scan, from, line)) {
      ASSERT_GE(line, from) << c.name;
      if (!found.empty() && found.back().second == line)
        ++found.back().second;
      else
        found.push_back({line, line + 1});
      // The stretch read last is whole lines, as many as fit in a block
      // unless the shared part ends first, so that a line is served from it
      // whenever it lies in it.
      if (scan.cacheEnd > scan.cacheStart) {
        std::uint64_t common =
            c.beforeSize < c.afterSize ? c.beforeSize : c.afterSize;
        std::uint64_t n = scan.cacheEnd - scan.cacheStart;
        EXPECT_EQ(scan.cacheStart % c.width, 0u) << c.name;
        EXPECT_LE(n, diffBlockBytes) << c.name;
        if (scan.cacheEnd < common) {
          EXPECT_EQ(n % c.width, 0u) << c.name;
          EXPECT_GT(n + c.width, diffBlockBytes) << c.name;
        }
      }
      // The lines around the first few found, from both files.
      if (checked++ < 8) {
        for (std::uint64_t index = line ? line - 1 : 0; index <= line + 1;
             ++index) {
          unsigned char bytes[256];
          std::size_t n = readLineOf(scan, scan.oldFile, index, bytes);
          EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), n),
                    lineOf(before, index, c.width))
              << c.name << ", before, line " << index;
          n = readLineOf(scan, scan.newFile, index, bytes);
          EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), n),
                    lineOf(after, index, c.width))
              << c.name << ", after, line " << index;
        }
      }
      from = line + 1;
    }
    EXPECT_TRUE(ok(scan.status)) << c.name;
    EXPECT_EQ(linesText(found), linesText(c.changed)) << c.name;
  }
}

// A `from` past a change skips it, even within the stretch read last, and
// one past the last line finds nothing.
TEST(DiffScan, FromSkipsEarlierLines) {
  const std::string base = pattern(2 * mib);
  std::string after = base;
  after[10] ^= 1;
  after[mib - 1] ^= 1;
  after[mib + 30] ^= 1;
  ScanFiles files(base, after, 16);
  struct Case {
    std::uint64_t from;
    bool found;
    std::uint64_t line;
  };
  const Case cases[] = {
      {0, true, 0},         {1, true, 65535},     {65535, true, 65535},
      {65536, true, 65537}, {65537, true, 65537}, {65538, false, 0},
      {131071, false, 0},   {131072, false, 0},   {1, true, 65535},
  };
  for (const Case& c : cases) {
    std::uint64_t line = 0;
    bool found = nextChangedLine(scan, c.from, line);
    EXPECT_EQ(found, c.found) << "from " << c.from;
    if (found && c.found) {
      EXPECT_EQ(line, c.line) << "from " << c.from;
    }
  }
}

// A line that runs past the stretch read last comes from the file: the
// scan of the shared part stops at the end of the shorter file, inside a
// line of the longer.
TEST(DiffScan, ReadLineAcrossTheEndOfTheStretch) {
  const std::string after = pattern(1048650);
  const std::string before = after.substr(0, 1048550);
  ScanFiles files(before, after, 100);
  std::uint64_t line = 0;
  ASSERT_TRUE(nextChangedLine(scan, 0, line));
  EXPECT_EQ(line, 10485u);
  struct Case {
    bool fromAfter;
    std::uint64_t index;
    std::size_t count;
  };
  const Case cases[] = {
      {true, 10485, 100}, {false, 10485, 50}, {true, 10486, 50},
      {false, 10486, 0},  {true, 10484, 100}, {false, 10484, 100},
      {true, 0, 100},     {false, 10487, 0},  {true, 10487, 0},
  };
  for (const Case& c : cases) {
    const DiffFile& file = c.fromAfter ? scan.newFile : scan.oldFile;
    const std::string& bytes = c.fromAfter ? after : before;
    const char* name = c.fromAfter ? "after" : "before";
    unsigned char into[100];
    std::size_t n = readLineOf(scan, file, c.index, into);
    EXPECT_EQ(n, c.count) << name << ", line " << c.index;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(into), n),
              lineOf(bytes, c.index, 100))
        << name << ", line " << c.index;
  }
  EXPECT_TRUE(ok(scan.status));
  ASSERT_TRUE(nextChangedLine(scan, 10486, line));
  EXPECT_EQ(line, 10486u);
  EXPECT_FALSE(nextChangedLine(scan, 10487, line));
}

}  // namespace
}  // namespace tavlorn
