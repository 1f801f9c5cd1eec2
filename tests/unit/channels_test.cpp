#include "io/channels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlorn {
namespace {

// One capture for all three channels, as when standard output and standard
// error share a console: each delivery is recorded with the channel it came
// through.
std::vector<std::string> deliveries;

platform::WriteStatus shared(platform::Handle handle, const char* data,
                             std::size_t n) {
  deliveries.push_back(std::to_string(handle) + ":" + std::string(data, n));
  return platform::WriteStatus::ok;
}

class Channels : public ::testing::Test {
 protected:
  void SetUp() override {
    initChannels();
    deliveries.clear();
    out.sink = err.sink = log.sink = shared;
    out.handle = 1;
    err.handle = 2;
    log.handle = 3;
  }
};

// Whatever was written to out earlier is on its way before a message or the
// banner, though out holds it in its buffer until then.
TEST_F(Channels, OutGoesFirstBeforeMessagesAndBanner) {
  writeText(out, "line one\n");
  writeText(out, "line two\n");
  EXPECT_TRUE(deliveries.empty());
  writeText(err, "Error\n");
  writeText(out, "line three\n");
  writeText(log, "banner\n");
  EXPECT_EQ(deliveries.size(), 3u);
  flushChannel(log);
  const std::vector<std::string> expected = {
      "1:line one\nline two\n", "2:Error\n", "1:line three\n", "3:banner\n"};
  EXPECT_EQ(deliveries, expected);
}

// err and log never flush each other: the banner held in log stays behind a
// later message.
TEST_F(Channels, ErrAndLogDoNotFlushEachOther) {
  writeText(log, "banner\n");
  writeText(err, "Error\n");
  flushChannel(log);
  const std::vector<std::string> expected = {"2:Error\n", "3:banner\n"};
  EXPECT_EQ(deliveries, expected);
}

TEST_F(Channels, DecimalNumbers) {
  for (std::uint64_t value : {0ull, 9ull, 10ull, 4294967295ull, ~0ull}) {
    deliveries.clear();
    writeDecimal(err, value);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0], "2:" + std::to_string(value));
  }
}

}  // namespace
}  // namespace tavlorn
