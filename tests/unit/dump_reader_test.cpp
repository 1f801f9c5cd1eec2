#include "dump/dump_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_files.h"

namespace tavlorn {
namespace {

using tavlorn_test::makeTempDir;
using tavlorn_test::removeTree;
using tavlorn_test::writeFile;

struct ReadLine {
  std::string text;  // as kept
  std::uint64_t number;
  bool tooLong;
  std::size_t folded, foldedAt;
};

// Every line the reader gives for a file holding `bytes`. The reader is
// large, so it lives on the heap.
std::vector<ReadLine> readAll(const std::string& bytes) {
  std::string dir = makeTempDir();
  std::string path = dir + "/dump.txt";
  writeFile(path, bytes);
  std::vector<ReadLine> lines;
  platform::Handle handle = platform::noHandle;
  EXPECT_TRUE(platform::openForReading(path.c_str(), &handle)) << path;
  if (handle != platform::noHandle) {
    auto reader = std::make_unique<DumpReader>();
    startDumpReader(*reader, handle);
    while (nextDumpLine(*reader))
      lines.push_back({std::string(reader->line, reader->length),
                       reader->number, reader->tooLong, reader->folded,
                       reader->foldedAt});
    EXPECT_FALSE(reader->failed);
    // The end stays the end.
    EXPECT_FALSE(nextDumpLine(*reader));
    platform::closeFile(handle);
  }
  removeTree(dir);
  return lines;
}

// One line's head: the zeros of its offset after an optional diff prefix
// are kept as one.
TEST(DumpReader, FoldsTheOffsetsLeadingZeros) {
  struct Case {
    const char* name;
    std::string written;
    std::string kept;
    std::size_t folded, foldedAt;
  };
  // clang-format off
  const Case cases[] = {
    {"plain",        "00000010h: 41 A",   "010h: 41 A",   5, 0},
    {"minus",        "-00000010h: 41 A",  "-010h: 41 A",  5, 1},
    {"plus",         "+00000010h: 41 A",  "+010h: 41 A",  5, 1},
    {"context",      " 00000010h: 41 A",  " 010h: 41 A",  5, 1},
    {"one zero",     "0h: 41 A",          "0h: 41 A",     0, 0},
    {"offset zero",  "00000000h: 41 A",   "0h: 41 A",     7, 0},
    {"no zero",      "10000000h: 41 A",   "10000000h: 41 A", 0, 0},
    {"only zeros",   "0000",              "0",            3, 0},
    {"two prefixes", "--00000010h",       "--00000010h",  0, 0},
    {"zeros later",  "1h: 00 00 ..",      "1h: 00 00 ..", 0, 0},
    {"comment",      "# 000",             "# 000",        0, 0},
    {"blank",        "",                  "",             0, 0},
    {"zeros, CR",    "000\r",             "0",            2, 0},
    // A run far longer than a line: only the kept zero counts.
    {"long run",     std::string(5000, '0') + "10h: 41 A", "010h: 41 A",
                     4999, 0},
    {"long run, prefix", "-" + std::string(3000, '0') + "1h: 41 A",
                     "-01h: 41 A", 2999, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<ReadLine> lines = readAll(c.written + "\n");
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].text, c.kept) << c.name;
    EXPECT_EQ(lines[0].folded, c.folded) << c.name;
    if (c.folded) {
      EXPECT_EQ(lines[0].foldedAt, c.foldedAt) << c.name;
    }
    EXPECT_FALSE(lines[0].tooLong) << c.name;
  }
}

// Line ends, the last line, empty lines and the numbers of lines.
TEST(DumpReader, SplitsLinesAndNumbersThem) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"one line feed", "\n", {""}},
      {"LF", "a\nbc\n", {"a", "bc"}},
      {"CR LF", "a\r\nbc\r\n", {"a", "bc"}},
      {"mixed", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"no line end at the end", "a\nbc", {"a", "bc"}},
      {"no line end, CR LF before", "a\r\nbc", {"a", "bc"}},
      {"empty lines", "\n\r\n0\n\n", {"", "", "0", ""}},
      {"CR inside a line stays", "a\rb\n", {"a\rb"}},
      {"only the last CR goes", "ab\r\r\n", {"ab\r"}},
      {"zeros then no line end", "-0000", {"-0"}},
  };
  for (const Case& c : cases) {
    std::vector<ReadLine> lines = readAll(c.bytes);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i]) << c.name << ", line " << i + 1;
      EXPECT_EQ(lines[i].number, i + 1) << c.name;
      EXPECT_FALSE(lines[i].tooLong) << c.name;
    }
  }
}

// A line longer than any dump line is cut and marked; the lines after it
// read as usual and keep their numbers.
TEST(DumpReader, LineTooLong) {
  struct Case {
    const char* name;
    std::string line;  // without its line end
    const char* end;
    bool tooLong;
  };
  const std::string most(maxDumpLine, 'A');
  const std::string zeros(2 * maxDumpLine, '0');
  // clang-format off
  const Case cases[] = {
    {"longest, LF",          most,                 "\n",   false},
    {"one less, CR LF",      most.substr(1),       "\r\n", false},
    {"longest, CR LF",       most,                 "\r\n", false},
    {"one more, CR LF",      most + "B",           "\r\n", true},
    {"one more, LF",         most + "B",           "\n",   true},
    {"far more, CR LF",      most + most + most,   "\r\n", true},
    {"folded zeros fit",     zeros + most.substr(1), "\n", false},
    {"folded zeros, more",   zeros + most,         "\n",   true},
    // The byte past the longest is a CR, but not the line's end.
    {"CR past the longest",  most + "\rXYZ",        "\n",   true},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string bytes = "a\n" + c.line + c.end + "b\r\n";
    std::vector<ReadLine> lines = readAll(bytes);
    ASSERT_EQ(lines.size(), 3u) << c.name;
    EXPECT_EQ(lines[0].text, "a") << c.name;
    EXPECT_EQ(lines[1].tooLong, c.tooLong) << c.name;
    EXPECT_EQ(lines[1].number, 2u) << c.name;
    if (c.tooLong) {
      EXPECT_EQ(lines[1].text.size(), maxDumpLine) << c.name;
    } else {
      std::string kept = c.line;
      if (lines[1].folded) kept.erase(1, lines[1].folded);
      EXPECT_EQ(lines[1].text, kept) << c.name;
    }
    EXPECT_EQ(lines[2].text, "b") << c.name;
    EXPECT_FALSE(lines[2].tooLong) << c.name;
    EXPECT_EQ(lines[2].number, 3u) << c.name;
  }

  // As the last line, without a line end.
  std::vector<ReadLine> last = readAll("a\n" + most);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_FALSE(last[1].tooLong);
  EXPECT_EQ(last[1].text, most);
  last = readAll("a\n" + most + "B");
  ASSERT_EQ(last.size(), 2u);
  EXPECT_TRUE(last[1].tooLong);
  EXPECT_EQ(last[1].text, most);
}

// The reader fills its buffer in blocks: a run of zeros, a line end or a CR
// LF split between two reads reads as if it were not.
TEST(DumpReader, ReadsAcrossItsBuffer) {
  const std::size_t bufferBytes = sizeof(DumpReader::buffer);
  struct Case {
    const char* name;
    std::size_t before;  // bytes of the split line before the buffer's edge
    std::string line;
    std::string kept;
  };
  const Case cases[] = {
      {"zeros split", 3, "-00000010h: 41 A", "-010h: 41 A"},
      {"prefix, zeros", 1, "+00000010h: 41 A", "+010h: 41 A"},
      {"zero, then digits", 2, "00010h: 41 A", "010h: 41 A"},
      {"CR, then LF", 10, "000000010\r", "010"},
      {"text split", 12, "0000010h: 41 42 AB", "010h: 41 42 AB"},
  };
  for (const Case& c : cases) {
    // Filler lines of 99 characters and a line feed, then one shorter one
    // so that the split line starts `before` bytes ahead of the edge.
    std::string bytes;
    while (bytes.size() + 100 + c.before <= bufferBytes)
      bytes += std::string(99, 'x') + "\n";
    std::size_t filler = bytes.size();
    std::size_t gap = bufferBytes - c.before - filler;
    ASSERT_GT(gap, 0u) << c.name;
    bytes += std::string(gap - 1, 'y') + "\n";
    ASSERT_EQ(bytes.size() + c.before, bufferBytes) << c.name;
    bytes += c.line + "\n" + "next\n";

    std::vector<ReadLine> lines = readAll(bytes);
    std::size_t fillerLines = filler / 100 + 1;
    ASSERT_EQ(lines.size(), fillerLines + 2) << c.name;
    EXPECT_EQ(lines[fillerLines].text, c.kept) << c.name;
    EXPECT_EQ(lines[fillerLines].number, fillerLines + 1) << c.name;
    EXPECT_EQ(lines[fillerLines + 1].text, "next") << c.name;
  }
}

// writtenColumn gives back the column as written: before the folded zeros
// and at the kept zero it is the same, after them it is moved by their
// count.
TEST(DumpReader, WrittenColumnOfAKeptColumn) {
  struct Case {
    const char* name;
    std::string written;
    std::vector<std::pair<std::size_t, std::size_t>> columns;  // kept, written
  };
  const Case cases[] = {
      // "-010h": '-' 1, the kept zero 2, then the zeros left out (3 to 7).
      {"prefix",
       "-00000010h: 41 A",
       {{1, 1}, {2, 2}, {3, 8}, {4, 9}, {11, 16}}},
      {"no prefix", "00000010h: 41 A", {{1, 1}, {2, 7}, {3, 8}}},
      {"nothing folded", "10000000h: 41 A", {{1, 1}, {2, 2}, {15, 15}}},
      {"one zero", "0h: 41 A", {{1, 1}, {2, 2}}},
      {"only zeros", "-000", {{1, 1}, {2, 2}, {3, 5}}},
  };
  for (const Case& c : cases) {
    std::string dir = makeTempDir();
    std::string path = dir + "/dump.txt";
    writeFile(path, c.written + "\r\n");
    platform::Handle handle = platform::noHandle;
    ASSERT_TRUE(platform::openForReading(path.c_str(), &handle)) << c.name;
    auto reader = std::make_unique<DumpReader>();
    startDumpReader(*reader, handle);
    ASSERT_TRUE(nextDumpLine(*reader)) << c.name;
    for (const auto& column : c.columns)
      EXPECT_EQ(writtenColumn(*reader, column.first), column.second)
          << c.name << ", column " << column.first;
    // Every kept character stands where its column says in the line as
    // written.
    for (std::size_t k = 1; k <= reader->length; ++k) {
      std::size_t w = writtenColumn(*reader, k);
      ASSERT_LE(w, c.written.size()) << c.name << ", column " << k;
      EXPECT_EQ(c.written[w - 1], reader->line[k - 1])
          << c.name << ", column " << k;
    }
    platform::closeFile(handle);
    removeTree(dir);
  }
}

}  // namespace
}  // namespace tavlorn
