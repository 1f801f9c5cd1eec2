/*
 * Checks readDecimal, which turns a counted run of characters into an unsigned 64-bit number no
 * greater than a given limit. A table pairs texts with limits, and a second test shows that the
 * length passed in, not the terminating null, bounds the reading.
 */
#include "dump/decimal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tavlorn {
namespace {

constexpr std::uint64_t largest = ~std::uint64_t{0};

// Leading zeros do not count towards the size, so a text longer than the 20 digits of largest can
// still read as 20. With the limit largest / 10, 1844674407370955161 passes and
// 1844674407370955162 is refused, though both fit in 64 bits.
TEST(ReadDecimal, AcceptsUpToTheLimitAndNeverWraps) {
  struct Case {
    const char* text;
    std::uint64_t most;
    bool ok;
    // Compared only when ok is true; the 0 in refused rows is a filler.
    std::uint64_t value;
  };
  // clang-format off
  const Case cases[] = {
      {"0",                       largest, true,  0},
      {"7",                       largest, true,  7},
      {"18446744073709551615",    largest, true,  largest},
      {"018446744073709551615",   largest, true,  largest},
      {"000000000000000000000020", largest, true, 20},
      {"18446744073709551616",    largest, false, 0},   // would wrap to 0
      {"18446744073709551636",    largest, false, 0},   // would wrap to 20
      {"184467440737095516150",   largest, false, 0},
      {"99999999999999999999",    largest, false, 0},
      {"100",                     100,     true,  100},
      {"101",                     100,     false, 0},
      {"1000",                    100,     false, 0},
      {"9",                       5,       false, 0},
      {"1844674407370955161",     largest / 10, true, largest / 10},
      {"1844674407370955162",     largest / 10, false, 0},
      {"18446744073709551616",    largest / 10, false, 0},
      {"",                        largest, false, 0},
      {"1x",                      largest, false, 0},
      {"-1",                      largest, false, 0},
      {"+1",                      largest, false, 0},
      {" 1",                      largest, false, 0},
      {"0",                       0,       true,  0},
      {"1",                       0,       false, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // No accepted row expects 12345, so a missing write on success shows up as well as a stray one
    // on refusal.
    std::uint64_t value = 12345;
    bool ok = readDecimal(c.text, std::strlen(c.text), c.most, value);
    EXPECT_EQ(ok, c.ok) << c.text << " most " << c.most;
    // A refusal must leave the caller's value alone: for "1x", a 1 left behind from the first
    // digit fails here.
    EXPECT_EQ(value, c.ok ? c.value : 12345u) << c.text;
  }
}

TEST(ReadDecimal, ReadsOnlyTheGivenLength) {
  std::uint64_t value = 0;
  // The x at index 2 lies just past the length, so it must not spoil the number.
  EXPECT_TRUE(readDecimal("12x", 2, largest, value));
  EXPECT_EQ(value, 12u);
  // Length 0 is refused like the empty text, even with digits at the pointer.
  EXPECT_FALSE(readDecimal("12", 0, largest, value));
}

}  // namespace
}  // namespace tavlorn
