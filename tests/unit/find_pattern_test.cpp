// The pattern reader: what each text becomes as values and masks, and where
// a bad one is refused.
#include "program/find_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "program/anchor_filter.h"

namespace tavlorn {
namespace {

// "VV/MM" per byte, for comparing.
std::string shown(const Pattern& p) {
  std::string text;
  // Each byte prints as six characters, such as "40/F0 " with its trailing blank, so eight hold
  // that and the ending null.
  char piece[8];
  for (std::size_t i = 0; i < p.length; ++i) {
    std::snprintf(piece, sizeof piece, "%02X/%02X ", p.value[i], p.mask[i]);
    text += piece;
  }
  return text;
}

// Columns count from 1, and 0 goes with an accepted text or a refusal of the whole text. A lone
// digit is reported at the digit itself: column 3 in "4D5", column 1 in "4 D".
TEST(FindPattern, HexTable) {
  struct Row {
    const char* text;
    PatternStatus status;
    std::size_t column;
    const char* bytes;
    bool literal;
  };
  // clang-format off
  const Row rows[] = {
      {"4D5A",        PatternStatus::ok, 0, "4D/FF 5A/FF ", true},
      {" 4d\t5a ",    PatternStatus::ok, 0, "4D/FF 5A/FF ", true},
      {"?? 4? ?a",    PatternStatus::ok, 0, "00/00 40/F0 0A/0F ", false},
      {"4?",          PatternStatus::ok, 0, "40/F0 ", false},
      {"4D5",         PatternStatus::loneDigit, 3, "", false},
      {"4 D",         PatternStatus::loneDigit, 1, "", false},
      {"4G",          PatternStatus::badCharacter, 2, "", false},
      {"x1",          PatternStatus::badCharacter, 1, "", false},
      {"0x41",        PatternStatus::badCharacter, 2, "", false},
      {"",            PatternStatus::empty, 0, "", false},
      {"??",          PatternStatus::allWildcards, 0, "", false},
  };
  // clang-format on
  static Pattern pattern;
  for (const Row& row : rows) {
    PatternProblem problem = readHexPattern(row.text, pattern);
    EXPECT_EQ(problem.status, row.status) << row.text;
    EXPECT_EQ(problem.column, row.column) << row.text;
    // A refused text has no bytes to compare, and the anchor checks below need a pattern with a
    // fixed bit.
    if (row.status != PatternStatus::ok) continue;
    EXPECT_EQ(shown(pattern), row.bytes) << row.text;
    EXPECT_EQ(pattern.literal, row.literal) << row.text;
    // The filter positions are fixed bits of the pattern.
    Anchors anchors = chooseAnchors(pattern, nullptr);
    EXPECT_NE(pattern.mask[anchors.first], 0) << row.text;
    EXPECT_NE(pattern.mask[anchors.second], 0) << row.text;
  }
}

TEST(FindPattern, TextAndCase) {
  static Pattern pattern;
  ASSERT_EQ(makeTextPattern("aZ_\xE9", true, pattern).status,
            PatternStatus::ok);
  // Mask DF drops bit 20h, the difference between the cases: 'a' is 61h and is kept as 41h. The
  // underscore and E9h are not ASCII letters and keep the full mask; with DF, 5Fh would match 7Fh
  // too.
  EXPECT_EQ(shown(pattern), "41/DF 5A/DF 5F/FF E9/FF ");
  EXPECT_FALSE(pattern.literal);
  ASSERT_EQ(makeTextPattern("aZ", false, pattern).status, PatternStatus::ok);
  EXPECT_EQ(shown(pattern), "61/FF 5A/FF ");
  EXPECT_TRUE(pattern.literal);
  // Each letter matches its two cases and no other byte.
  ASSERT_EQ(makeTextPattern("k", true, pattern).status, PatternStatus::ok);
  for (int b = 0; b < 256; ++b) {
    unsigned char byte = static_cast<unsigned char>(b);
    EXPECT_EQ(matchesAt(pattern, &byte), b == 'k' || b == 'K') << b;
  }
  EXPECT_EQ(makeTextPattern("", true, pattern).status, PatternStatus::empty);
  // One byte over the limit, the shortest text that must be refused for its length.
  std::string tooLong(maxPatternBytes + 1, 'a');
  EXPECT_EQ(makeTextPattern(tooLong.c_str(), false, pattern).status,
            PatternStatus::tooLong);
}

}  // namespace
}  // namespace tavlorn
