/*
 * Pins down two text-to-number parsers with tables of texts and values. The hexadecimal one takes
 * the text as a whole or gives 0, while the decimal one reads a number at the front and ignores
 * what follows it. Both hand back a bare value, so a 0 may mean zero, no number or a wrapped one.
 * Beyond 64 bits both keep the low 64.
 */
#include "tavlorn/number_parse.h"

#include <gtest/gtest.h>

namespace tavlorn {
namespace {

struct HexCase {
  const char* text;
  std::uint64_t value;
};

// Of 17 digits the low 16 remain: 123456789ABCDEF01 loses its leading 1, and 1 followed by 16
// zeros becomes 0.
TEST(ParseHex, Table) {
  // clang-format off
  const HexCase cases[] = {
      {"10", 0x10},         {"Ff", 0xFF},
      {"1a", 0x1A},         {"abcdef", 0xABCDEF},
      {"0", 0},             {"", 0},
      {"0x10", 0},          {" 12", 0},
      {"12 ", 0},           {"-1", 0},
      {"+1", 0},            {"1g", 0},
      {"\x80", 0},          {"FFFFFFFF", 0xFFFFFFFF},
      {"123456789", 0x123456789}, {"100000000", 0x100000000},
      {"00000000000001", 1},
      {"FFFFFFFFFFFFFFFF", ~0ull},
      {"123456789ABCDEF01", 0x23456789ABCDEF01},
      {"10000000000000000", 0},
  };
  // clang-format on
  for (const HexCase& c : cases) EXPECT_EQ(parseHex(c.text), c.value) << c.text;
}

struct DecimalCase {
  const char* text;
  std::int64_t value;
};

// A leading zero does not mean octal, and "0x10" stops at the x with 0. 18446744073709551615 is
// 2^64 - 1 and so comes back as -1.
TEST(ParseDecimal, Table) {
  // clang-format off
  const DecimalCase cases[] = {
      {"12", 12},
      {" 12", 12},
      {"\t\n\v\f\r 7", 7},
      {"+12", 12},
      {"-12", -12},
      {"010", 10},
      {"12kB", 12},
      {"0x10", 0},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"2147483648", 2147483648},
      {"4294967296", 4294967296},
      {"4294967297", 4294967297},
      {"99999999999", 99999999999},
      {"9223372036854775807", INT64_MAX},
      {"18446744073709551615", -1},
      {"18446744073709551616", 0},
      {"18446744073709551617", 1},
  };
  // clang-format on
  for (const DecimalCase& c : cases)
    EXPECT_EQ(parseDecimal(c.text), c.value) << c.text;
}

// -4294967296 is 2^64 - 2^32 when seen as unsigned, which leaves the upper 32 bits set and the
// lower 32 clear.
TEST(ParseDecimal, NegativeKeepsItsBitPattern) {
  EXPECT_EQ(static_cast<std::uint64_t>(parseDecimal("-1")), ~0ull);
  EXPECT_EQ(static_cast<std::uint64_t>(parseDecimal("-4294967296")),
            0xFFFFFFFF00000000ull);
}

// The 32-bit options take the low half: the value modulo 2^32, as before.
TEST(ParseDecimal, LowHalfIsTheValueModulo32Bits) {
  EXPECT_EQ(static_cast<std::uint32_t>(parseDecimal("4294967297")), 1u);
  EXPECT_EQ(static_cast<std::uint32_t>(parseDecimal("4294967296")), 0u);
  EXPECT_EQ(static_cast<std::uint32_t>(parseDecimal("-1")), 4294967295u);
  // 99999999999 less 23 times 2^32 leaves 1215752191.
  EXPECT_EQ(static_cast<std::uint32_t>(parseDecimal("99999999999")),
            static_cast<std::uint32_t>(99999999999ull % (1ull << 32)));
}

}  // namespace
}  // namespace tavlorn
