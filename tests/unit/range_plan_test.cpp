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

TEST(HexDigitCount, Table) {
  const std::pair<std::uint64_t, unsigned> cases[] = {
      {0, 0},           {1, 1},          {0xF, 1},
      {0x10, 2},        {0x14, 2},       {0x100, 3},
      {0xFFFFFFF, 7},   {0x10000000, 8}, {0xFFFFFFFF, 8},
      {0x100000000, 9}, {~0ull, 16},
  };
  for (auto c : cases) EXPECT_EQ(hexDigitCount(c.first), c.second) << c.first;
}

struct PlanCase {
  const char* name;
  std::uint64_t fileSize;
  // Settings as the options leave them.
  std::uint64_t start, length;
  std::uint32_t width, offsetWidth;
  bool widthGiven;
  // What planning makes of them.
  PlanStatus status;
  std::uint64_t plannedLength;
  std::uint32_t plannedWidth, plannedOffsetWidth;
  std::uint64_t fullLines;
  std::uint32_t remainder;
};

const PlanCase planCases[] = {
    {"WholeSmallFile", 20, 0, 0, 16, 8, false, PlanStatus::ok, 20, 16, 8, 1, 4},
    {"LengthPastEnd", 100, 0x50, 0x30, 16, 8, false, PlanStatus::ok, 20, 16, 8,
     1, 4},
    {"LengthFarPastEnd", 100, 0x50, 0x40, 16, 8, false, PlanStatus::ok, 20, 16,
     8, 1, 4},
    {"NoLengthFromOffset", 100, 0x50, 0, 16, 8, false, PlanStatus::ok, 20, 16,
     8, 1, 4},
    {"LengthThatFits", 100, 0x50, 0x10, 16, 8, false, PlanStatus::ok, 16, 16, 8,
     1, 0},
    {"FileNarrowerThanLine", 10, 0, 0, 16, 8, false, PlanStatus::ok, 10, 10, 8,
     1, 0},
    {"NarrowFileFromOffset", 10, 4, 0, 16, 8, false, PlanStatus::ok, 6, 10, 8,
     0, 6},
    {"ShortRangeKeepsZeroWidth", 0x1000, 0x100, 4, 16, 0, false,
     PlanStatus::ok, 4, 16, 0, 0, 4},
    {"ShortRangeSkipsWidthTest", 0x1000, 0x100, 4, 16, 1, true, PlanStatus::ok,
     4, 16, 1, 0, 4},
    {"ComputedWidth", 20, 0, 0, 16, 0, false, PlanStatus::ok, 20, 16, 2, 1, 4},
    {"WidthTooSmall", 0x200, 0, 0x100, 16, 2, true,
     PlanStatus::offsetWidthTooSmall, 0x100, 16, 2, 16, 0},
    {"WidthJustEnough", 0x200, 0, 0x100, 16, 3, true, PlanStatus::ok, 0x100,
     16, 3, 16, 0},
    {"NegativeWidthPasses", 0x200, 0, 0x100, 16, 0xFFFFFFFF, true,
     PlanStatus::ok, 0x100, 16, 0xFFFFFFFF, 16, 0},
    {"ExactMultiple", 64, 0, 0, 16, 8, false, PlanStatus::ok, 64, 16, 8, 4, 0},
    {"EmptyFile", 0, 0, 0, 16, 8, false, PlanStatus::ok, 0, 0, 8, 0, 0},
    {"StartAtEnd", 20, 20, 0, 16, 8, false, PlanStatus::ok, 0, 16, 8, 0, 0},
    {"StartBeyondEnd", 20, 21, 0, 16, 8, false, PlanStatus::startBeyondEnd, 0,
     16, 8, 0, 0},
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class PlanRange : public ::testing::TestWithParam<PlanCase> {
 protected:
  void SetUp() override { dir_ = makeTempDir(); }
  void TearDown() override {
    closeInput(*file_);
    removeTree(dir_);
  }
  std::string dir_;
  std::unique_ptr<InputFile> file_ = std::make_unique<InputFile>();
};

TEST_P(PlanRange, SettlesTheLayout) {
  const PlanCase& c = GetParam();
  std::string bytes;
  for (std::uint64_t i = 0; i < c.fileSize; ++i)
    bytes += static_cast<char>(i * 7);
  writeFile(dir_ + "/in.bin", bytes);
  ASSERT_TRUE(openInput(*file_, (dir_ + "/in.bin").c_str()));

  DumpSettings s;
  s.startOffset = c.start;
  s.dumpLength = c.length;
  s.lineWidth = c.width;
  s.offsetWidth = c.offsetWidth;
  s.offsetWidthGiven = c.widthGiven;
  DumpPlan plan;
  ASSERT_EQ(planRange(s, *file_, plan), c.status);
  if (c.status == PlanStatus::startBeyondEnd) return;
  EXPECT_EQ(s.dumpLength, c.plannedLength);
  EXPECT_EQ(s.lineWidth, c.plannedWidth);
  EXPECT_EQ(s.offsetWidth, c.plannedOffsetWidth);
  EXPECT_EQ(plan.fullLines, c.fullLines);
  EXPECT_EQ(plan.remainder, c.remainder);

  // The input is left at the start offset.
  unsigned char first;
  if (c.start < c.fileSize) {
    ASSERT_EQ(readInput(*file_, &first, 1), 1u);
    EXPECT_EQ(first, static_cast<unsigned char>(c.start * 7));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanRange, ::testing::ValuesIn(planCases),
                         [](const ::testing::TestParamInfo<PlanCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tavlorn
