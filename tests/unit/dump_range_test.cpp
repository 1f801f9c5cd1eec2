#include "dump/dump_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "dump/dump_stream.h"
#include "io/channels.h"
#include "support/sample_bytes.h"

namespace tavlorn {
namespace {

// What out delivers, one string per write; after a number of writes the sink
// can play a reader that went away, or a destination whose writes fail.
std::vector<std::string> writes;
std::size_t writesBeforeClose;
platform::WriteStatus statusAfterClose;

platform::WriteStatus captureSink(platform::Handle, const char* data,
                                  std::size_t n) {
  if (writes.size() >= writesBeforeClose) return statusAfterClose;
  writes.emplace_back(data, n);
  return platform::WriteStatus::ok;
}

// The input as the test seam serves it: `available` bytes of `source`, at
// most `perRead` at a time; reads counts the calls.
std::string source;
std::size_t available, served, perRead, reads;

// Past `available` bytes: the end (0), or a failed read (-1).
bool failsAtEnd;

long seamRead(platform::Handle, void* buffer, std::size_t n) {
  ++reads;
  if (served == available && failsAtEnd) return -1;
  std::size_t take = std::min({n, available - served, perRead});
  std::memcpy(buffer, source.data() + served, take);
  served += take;
  return static_cast<long>(take);
}

class DumpRange : public ::testing::Test {
 protected:
  void SetUp() override {
    initChannels();
    out.sink = captureSink;
    writes.clear();
    writesBeforeClose = ~std::size_t{0};
    statusAfterClose = platform::WriteStatus::peerClosed;
    source = tavlorn_test::exampleBytes();
    available = source.size();
    served = reads = 0;
    perRead = ~std::size_t{0};
    failsAtEnd = false;
    file_->readRaw = seamRead;
  }

  // Plans by hand what planning makes of a 20-byte file with these settings.
  Fault run(std::uint64_t length, std::uint32_t width) {
    plan_.startOffset = settings_.startOffset;
    plan_.dumpLength = length;
    plan_.lineWidth = width;
    plan_.offsetWidth = settings_.offsetWidth;
    plan_.fullLines = length / width;
    plan_.remainder = static_cast<std::uint32_t>(length % width);
    return dumpRange(out, settings_, *file_, plan_).fault;
  }

  std::string output() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }

  DumpSettings settings_;
  DumpPlan plan_;
  std::unique_ptr<InputFile> file_ = std::make_unique<InputFile>();
};

const std::string line0 =
    "00000000h: 44 61 74 61 20 62 6C 6B 09 6C 69 6E 65 0D 0A 00 "
    "Data blk.line...\n";

TEST_F(DumpRange, OneWritePerLine) {
  EXPECT_EQ(run(20, 16), Fault::none);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], line0);
  EXPECT_EQ(writes[1],
            "00000010h: 45 4E 44 21 " + std::string(36, ' ') + "END!\n");
  // The running offset is the loop's own; the settings stay as given.
  EXPECT_EQ(settings_.startOffset, 0u);
}

TEST_F(DumpRange, SoleShortLineHasNoAlignment) {
  EXPECT_EQ(run(4, 16), Fault::none);
  EXPECT_EQ(output(), "00000000h: 44 61 74 61 Data\n");
  EXPECT_EQ(settings_.startOffset, 0u);
}

TEST_F(DumpRange, ExactMultipleHasNoPartialLine) {
  EXPECT_EQ(run(20, 5), Fault::none);
  EXPECT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[3], "0000000Fh: 00 45 4E 44 21 .END!\n");
}

TEST_F(DumpRange, ZeroBytesIsOneBareLine) {
  settings_.startOffset = 20;
  EXPECT_EQ(run(0, 16), Fault::none);
  EXPECT_EQ(output(), "00000014h: \n");
}

// The file shrank after planning: the cut line shows only what was read,
// still in column, and the dump stops there.
TEST_F(DumpRange, ShortReadShowsOnlyTheBytesRead) {
  available = 19;
  EXPECT_EQ(run(20, 16), Fault::cannotRead);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1], "00000010h: 45 4E 44 " + std::string(39, ' ') + "END\n");
  EXPECT_EQ(writes[1].find("END"), writes[0].find("Data"));
}

TEST_F(DumpRange, ShortReadInAFullLineKeepsTheColumn) {
  available = 10;
  EXPECT_EQ(run(20, 16), Fault::cannotRead);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], "00000000h: 44 61 74 61 20 62 6C 6B 09 6C " +
                           std::string(18, ' ') + "Data blk.l\n");
}

TEST_F(DumpRange, NothingReadWritesNoLine) {
  available = 16;
  EXPECT_EQ(run(20, 16), Fault::cannotRead);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], line0);
}

TEST_F(DumpRange, ShortReadInSoleShortLine) {
  available = 3;
  EXPECT_EQ(run(6, 16), Fault::cannotRead);
  EXPECT_EQ(output(), "00000000h: 44 61 74 Dat\n");
}

// Once the reader is gone nothing more can be shown, so reading stops too.
TEST_F(DumpRange, ReaderGoneStopsReading) {
  perRead = 1;
  writesBeforeClose = 1;
  EXPECT_EQ(run(20, 1), Fault::outputGone);
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(reads, 2u);
}

// A failed write loses the line: the dump stops right after it, reads no
// further and says so, for the run to report.
TEST_F(DumpRange, FailedWriteStopsAfterThatLine) {
  perRead = 1;
  writesBeforeClose = 2;
  statusAfterClose = platform::WriteStatus::failed;
  EXPECT_EQ(run(20, 1), Fault::cannotWrite);
  EXPECT_EQ(writes.size(), 2u);
  EXPECT_EQ(reads, 3u);
  EXPECT_TRUE(writeFailed(out));
  EXPECT_FALSE(readerGone(out));
}

TEST_F(DumpRange, HugeOffsetWidthNeedsNoLineMemory) {
  settings_.offsetWidth = 100000;
  EXPECT_EQ(run(4, 16), Fault::none);
  std::string all = output();
  ASSERT_EQ(all.size(), 100000u + 3 + 12 + 4 + 1);
  EXPECT_EQ(all.find_first_not_of('0'), 100000u);
  EXPECT_EQ(all.substr(100000), "h: 44 61 74 61 Data\n");
}

// An input read to its end (it cannot seek): its lines, and the end of the
// input told from a read that fails, which the run reports.
TEST_F(DumpRange, StreamEndsOrFails) {
  for (bool fails : {false, true}) {
    writes.clear();
    *file_ = InputFile();
    file_->handle = platform::noHandle;  // no seek: read to the end
    file_->readRaw = seamRead;
    served = 0;
    perRead = 7;
    failsAtEnd = fails;
    std::uint64_t size = 0;
    ASSERT_FALSE(measureInput(*file_, size));
    ASSERT_EQ(planStream(settings_, *file_, plan_).fault, Fault::none);
    EXPECT_EQ(dumpStream(out, settings_, *file_, plan_).fault,
              fails ? Fault::cannotRead : Fault::none);
    EXPECT_EQ(output(), line0 + "00000010h: 45 4E 44 21 " +
                            std::string(36, ' ') + "END!\n")
        << fails;
  }
}

}  // namespace
}  // namespace tavlorn
