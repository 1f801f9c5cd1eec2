/*
 * Checks how a requested range is fitted to a real file before dumping: the length is cut at the
 * end of the file, the line and offset widths are settled, and the range is split into full lines
 * and a remainder. Each table row becomes a test of its own, which writes a file of the given
 * size, opens it, copies the row into DumpSettings and calls planRange. The resulting plan is
 * compared field by field, and one byte is then read to see where the input was left. A smaller
 * test covers the digit count of an offset.
 */
#include "dump/range_plan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/temp_files.h"

namespace tavlorn {
namespace {

using tavlorn_test::makeTempDir;
using tavlorn_test::removeTree;
using tavlorn_test::writeFile;

// Zero counts as no digits at all, not one. The other rows sit mostly where the count steps up,
// such as 0xF to 0x10.
TEST(HexDigitCount, Table) {
  // clang-format off
  const std::pair<std::uint64_t, unsigned> cases[] = {
      {0, 0},           {1, 1},          {0xF, 1},
      {0x10, 2},        {0x14, 2},       {0x100, 3},
      {0xFFFFFFF, 7},   {0x10000000, 8}, {0xFFFFFFFF, 8},
      {0x100000000, 9}, {~0ull, 16},
  };
  // clang-format on
  for (auto c : cases) EXPECT_EQ(hexDigitCount(c.first), c.second) << c.first;
}

// What planning is given: the file's size and the settings as the options
// leave them.
struct PlanInput {
  std::uint64_t fileSize;
  // A length of 0 means up to the end of the file: start 0x50 in a file of 100 bytes gives 20.
  std::uint64_t start, length;
  // An offsetWidth of 0 asks for a computed one, so 20 bytes (0x14) give 2. A range shorter than a
  // line leaves it at 0.
  std::uint32_t width, offsetWidth;
  // Concerns offsetWidth, not width: it is passed on as offsetWidthGiven.
  bool widthGiven;
};

// What planning makes of them.
struct PlanExpected {
  Fault status;
  std::uint64_t length;
  // The line width shrinks to the size of the file, not of the range: 10 bytes read from offset 4
  // give width 10 and a remainder of 6.
  std::uint32_t width, offsetWidth;
  // In each row fullLines * width + remainder equals length, as in 1 * 16 + 4 = 20.
  std::uint64_t fullLines;
  std::uint32_t remainder;
};

// The name ends up in the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct PlanCase {
  const char* name;
  PlanInput in;
  PlanExpected expected;
};

// Each row: {fileSize, start, length, width, offsetWidth, widthGiven},
//           {status, length, width, offsetWidth, fullLines, remainder}
// clang-format off
const PlanCase planCases[] = {
    {"WholeSmallFile",
     {20, 0, 0, 16, 8, false},
     {Fault::none, 20, 16, 8, 1, 4}},
    {"LengthPastEnd",
     {100, 0x50, 0x30, 16, 8, false},
     {Fault::none, 20, 16, 8, 1, 4}},
    {"LengthFarPastEnd",
     {100, 0x50, 0x40, 16, 8, false},
     {Fault::none, 20, 16, 8, 1, 4}},
    {"NoLengthFromOffset",
     {100, 0x50, 0, 16, 8, false},
     {Fault::none, 20, 16, 8, 1, 4}},
    {"LengthThatFits",
     {100, 0x50, 0x10, 16, 8, false},
     {Fault::none, 16, 16, 8, 1, 0}},
    {"FileNarrowerThanLine",
     {10, 0, 0, 16, 8, false},
     {Fault::none, 10, 10, 8, 1, 0}},
    {"NarrowFileFromOffset",
     {10, 4, 0, 16, 8, false},
     {Fault::none, 6, 10, 8, 0, 6}},
    {"ShortRangeKeepsZeroWidth",
     {0x1000, 0x100, 4, 16, 0, false},
     {Fault::none, 4, 16, 0, 0, 4}},
    {"ShortRangeSkipsWidthTest",
     {0x1000, 0x100, 4, 16, 1, true},
     {Fault::none, 4, 16, 1, 0, 4}},
    {"ComputedWidth",
     {20, 0, 0, 16, 0, false},
     {Fault::none, 20, 16, 2, 1, 4}},
    {"WidthTooSmall",
     {0x200, 0, 0x100, 16, 2, true},
     {Fault::badValue, 0x100, 16, 2, 16, 0}},
    {"WidthJustEnough",
     {0x200, 0, 0x100, 16, 3, true},
     {Fault::none, 0x100, 16, 3, 16, 0}},
    {"NegativeWidthPasses",
     {0x200, 0, 0x100, 16, 0xFFFFFFFF, true},
     {Fault::none, 0x100, 16, 0xFFFFFFFF, 16, 0}},
    {"ExactMultiple",
     {64, 0, 0, 16, 8, false},
     {Fault::none, 64, 16, 8, 4, 0}},
    {"EmptyFile",
     {0, 0, 0, 16, 8, false},
     {Fault::none, 0, 0, 8, 0, 0}},
    {"StartAtEnd",
     {20, 20, 0, 16, 8, false},
     {Fault::none, 0, 16, 8, 0, 0}},
    {"StartBeyondEnd",
     {20, 21, 0, 16, 8, false},
     {Fault::outOfRange, 0, 16, 8, 0, 0}},
};
// clang-format on

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class PlanRange : public ::testing::TestWithParam<PlanCase> {
 protected:
  void SetUp() override { dir_ = makeTempDir(); }
  void TearDown() override {
    // Closed before the folder is removed, since some systems will not delete a file that is still
    // open.
    closeInput(*file_);
    removeTree(dir_);
  }
  std::string dir_;
  std::unique_ptr<InputFile> file_ = std::make_unique<InputFile>();
};

TEST_P(PlanRange, SettlesTheLayout) {
  const PlanInput& in = GetParam().in;
  const PlanExpected& want = GetParam().expected;
  std::string bytes;
  // As 7 is odd, no byte value repeats within 256 bytes, so one byte tells nearby offsets apart:
  // offset 0x50 holds 560 mod 256, or 0x30.
  for (std::uint64_t i = 0; i < in.fileSize; ++i)
    bytes += static_cast<char>(i * 7);
  writeFile(dir_ + "/in.bin", bytes);
  ASSERT_TRUE(openInput(*file_, (dir_ + "/in.bin").c_str()));

  DumpSettings s;
  s.startOffset = in.start;
  s.dumpLength = in.length;
  s.lineWidth = in.width;
  s.offsetWidth = in.offsetWidth;
  s.offsetWidthGiven = in.widthGiven;
  DumpPlan plan;
  // A badValue row goes on to the comparisons below, so the plan must be filled in even when the
  // offset width is refused.
  ASSERT_EQ(planRange(s, *file_, plan).fault, want.status);
  // Nothing in the plan is compared for a start beyond the end; the zeros in that row are fillers.
  if (want.status == Fault::outOfRange) return;
  EXPECT_EQ(plan.startOffset, in.start);
  EXPECT_EQ(plan.dumpLength, want.length);
  EXPECT_EQ(plan.lineWidth, want.width);
  EXPECT_EQ(plan.offsetWidth, want.offsetWidth);
  EXPECT_EQ(plan.fullLines, want.fullLines);
  EXPECT_EQ(plan.remainder, want.remainder);

  // The input is left at the start offset.
  unsigned char first;
  // A start equal to the file size is valid but leaves no byte to read.
  if (in.start < in.fileSize) {
    ASSERT_EQ(readInput(*file_, &first, 1), 1u);
    EXPECT_EQ(first, static_cast<unsigned char>(in.start * 7));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanRange, ::testing::ValuesIn(planCases),
                         [](const ::testing::TestParamInfo<PlanCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tavlorn
