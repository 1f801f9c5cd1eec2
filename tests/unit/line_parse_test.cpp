#include "dump/line_parse.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dump/line_format.h"
#include "support/sample_bytes.h"
#include "version.h"

namespace tavlorn {
namespace {

// One line as the dump lays it out, without its line end.
std::string formatted(const DumpSettings& s, std::uint32_t offsetWidth,
                      std::uint64_t offset, const std::string& bytes,
                      std::size_t pad) {
  LineLayout layout;
  makeLineLayout(s, offsetWidth, layout);
  char text[maxLineText];
  std::size_t n = formatDumpLine(
      text, layout, offset, offsetFill(offsetWidth, offsetDigits(offset)),
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pad);
  return std::string(text, n - 1);
}

ParsedLine parse(const std::string& text, bool checkText = true,
                 const char* replacement = nullptr) {
  ParsedLine line;
  parseDumpLine(text.data(), text.size(), checkText, replacement, line);
  return line;
}

std::string bytesOf(const ParsedLine& line, const LineReading& reading) {
  return std::string(reinterpret_cast<const char*>(line.bytes), reading.count);
}

std::string stripped(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Every layout the formatter makes reads back to its offset and bytes, as
// written and with its trailing blanks taken by an editor: widths 1 to 100,
// full, final partial and sole short lines, with and without the character
// column, any replacement character.
TEST(ParseDumpLine, ReadsBackEveryLayout) {
  std::mt19937 pick(20261222);
  const char replacements[] = {'.', ' ', '\0', 'A', '0', '#', '\xFF'};
  int checked = 0;
  for (std::uint32_t width = 1; width <= maxLineWidth; ++width) {
    for (char replacement : replacements) {
      for (bool noChars : {false, true}) {
        DumpSettings s;
        s.replaceChar = replacement;
        s.noCharData = noChars;
        std::size_t counts[] = {width, 1 + pick() % width, pick() % width};
        for (int kind = 0; kind < 3; ++kind) {
          std::size_t n = counts[kind];
          // Kind 1 is a final partial line; the others have no alignment.
          std::size_t pad = kind == 1 ? 3 * (width - n) : 0;
          std::string bytes;
          for (std::size_t i = 0; i < n; ++i)
            bytes += static_cast<char>(pick() % 4 == 0 ? pick() % 0x20
                                                       : pick() % 256);
          std::uint64_t offset = (std::uint64_t(pick()) << 20) | pick();
          std::uint32_t offsetWidth = pick() % 3 == 0 ? 0 : 1 + pick() % 20;
          std::string text = formatted(s, offsetWidth, offset, bytes, pad);
          for (const std::string& form : {text, stripped(text)}) {
            ParsedLine line = parse(form);
            const LineReading& r = noChars ? line.hexOnly : line.withText;
            ASSERT_TRUE(r.valid) << form << " " << lineProblemText(r.problem);
            EXPECT_EQ(line.offset, offset) << form;
            EXPECT_EQ(bytesOf(line, r), bytes) << form;
            ++checked;
          }
        }
      }
    }
  }
  EXPECT_EQ(checked, 100 * 7 * 2 * 3 * 2);
}

TEST(ParseDumpLine, WorkedExample) {
  const std::string bytes = tavlorn_test::exampleBytes();
  ParsedLine full = parse(
      "00000000h: 44 61 74 61 20 62 6C 6B 09 6C 69 6E 65 0D 0A 00 "
      "Data blk.line...");
  ASSERT_TRUE(full.withText.valid);
  EXPECT_FALSE(full.hexOnly.valid);
  EXPECT_EQ(bytesOf(full, full.withText), bytes.substr(0, 16));
  EXPECT_TRUE(full.withText.hasReplacement);
  EXPECT_EQ(full.withText.replacement, '.');

  ParsedLine last =
      parse("00000010h: 45 4E 44 21 " + std::string(36, ' ') + "END!");
  ASSERT_TRUE(last.withText.valid);
  EXPECT_EQ(last.offset, 0x10u);
  EXPECT_EQ(bytesOf(last, last.withText), "END!");
}

// A character column can look like pairs: its length, not the first
// non-pair, tells where it starts.
TEST(ParseDumpLine, CharacterColumnThatLooksLikePairs) {
  ParsedLine ab = parse("00000000h: 41 42 20 43 AB C");
  ASSERT_TRUE(ab.withText.valid);
  EXPECT_EQ(bytesOf(ab, ab.withText), "AB C");
  EXPECT_FALSE(ab.hexOnly.valid);
}

// "34 31 20 41 " is four bytes without the column, or three (shown "41 ")
// with it: both readings stand, with different bytes.
TEST(ParseDumpLine, ShortLineReadsBothWays) {
  for (const std::string& text : {std::string("00000000h: 34 31 20 41 "),
                                  std::string("00000000h: 34 31 20 41")}) {
    ParsedLine line = parse(text);
    ASSERT_TRUE(line.hexOnly.valid) << text;
    ASSERT_TRUE(line.withText.valid) << text;
    EXPECT_EQ(bytesOf(line, line.hexOnly), "41 A");
    EXPECT_EQ(bytesOf(line, line.withText), "41 ");
  }
  // A line of no bytes reads the same both ways.
  for (const std::string& text :
       {std::string("00000014h: "), std::string("00000014h:")}) {
    ParsedLine empty = parse(text);
    EXPECT_TRUE(empty.hexOnly.valid);
    EXPECT_TRUE(empty.withText.valid);
    EXPECT_EQ(empty.hexOnly.count, 0u);
    EXPECT_EQ(empty.withText.count, 0u);
    EXPECT_EQ(empty.offset, 0x14u);
  }
}

TEST(ParseDumpLine, HexDigitsInEitherCaseAndWideOffsets) {
  ParsedLine lower = parse("0000000ah: 4a 4B JK");
  ASSERT_TRUE(lower.withText.valid);
  EXPECT_EQ(lower.offset, 0xAu);
  EXPECT_EQ(bytesOf(lower, lower.withText), "JK");

  ParsedLine top = parse("FFFFFFFFFFFFFFFFh: 41 A");
  ASSERT_TRUE(top.withText.valid);
  EXPECT_EQ(top.offset, ~std::uint64_t{0});

  ParsedLine zeros = parse(std::string(5000, '0') + "10h: 41 A");
  ASSERT_TRUE(zeros.withText.valid);
  EXPECT_EQ(zeros.offset, 0x10u);

  ParsedLine past = parse("10000000000000000h: 41 A");
  EXPECT_EQ(past.problem, LineProblem::offsetTooLarge);
  EXPECT_FALSE(past.withText.valid);
}

// Lines that are not dump lines, or are damaged, say how.
TEST(ParseDumpLine, Problems) {
  struct Case {
    std::string text;
    LineProblem problem;
    std::size_t column;
  };
  const Case cases[] = {
      {"hello", LineProblem::notADumpLine, 1},
      {"00000000 41 A", LineProblem::noSeparator, 9},
      {"00000000h:41", LineProblem::noSeparator, 9},
      {TAVLORN_PRODUCT_NAME " Version " TAVLORN_VERSION_TEXT,
       LineProblem::banner, 1},
      {"Copyright (c) 2026 The " TAVLORN_PRODUCT_NAME
       " developers. MIT License.",
       LineProblem::banner, 1},
      {"00000000h: 44 6G 61 74 Data", LineProblem::notAHexPair, 15},
      {"00000000h: 44 61 74 6", LineProblem::cutShort, 21},
      {"00000000h: 44 61 74 61 Da", LineProblem::cutShort, 26},
      {"00000000h: 44 61 74 61 Dbta", LineProblem::textMismatch, 25},
  };
  for (const Case& c : cases) {
    ParsedLine line = parse(c.text);
    EXPECT_FALSE(line.withText.valid) << c.text;
    EXPECT_EQ(line.withText.problem, c.problem)
        << c.text << ": " << lineProblemText(line.withText.problem);
    EXPECT_EQ(line.withText.column, c.column) << c.text;
  }
}

TEST(ParseDumpLine, ReplacementCharacterStaysTheSame) {
  const char dot = '.', hash = '#';
  EXPECT_TRUE(parse("00000000h: 01 41 .A", true, &dot).withText.valid);
  ParsedLine other = parse("00000000h: 01 41 .A", true, &hash);
  EXPECT_FALSE(other.withText.valid);
  EXPECT_EQ(other.withText.problem, LineProblem::replacementDiffers);
  EXPECT_EQ(other.withText.column, 18u);
  // Within a line too: two control bytes, two characters.
  EXPECT_FALSE(parse("00000000h: 01 02 .#").withText.valid);
  // Without the text check only the shape counts.
  EXPECT_TRUE(parse("00000000h: 01 41 xy", false).withText.valid);
}

TEST(ParseDumpLine, AlignmentComesInThrees) {
  EXPECT_TRUE(
      parse("00000010h: 41 42 " + std::string(3, ' ') + "AB").withText.valid);
  ParsedLine hex = parse("00000010h: 41 42 " + std::string(4, ' '));
  EXPECT_FALSE(hex.hexOnly.valid);
  EXPECT_EQ(hex.hexOnly.problem, LineProblem::badAlignment);
}

// A character column that starts like pairs ("41 ", "Da", "12 apples") is
// never read as more bytes, with or without the check of the characters:
// the line gives its own bytes, or is ambiguous when nothing can tell.
TEST(ParseDumpLine, HexLookingColumnsNeverCountAsPairs) {
  struct Case {
    const char* text;
    bool checkText;
    const char* bytes;  // null: ambiguous
  };
  // clang-format off
  const Case cases[] = {
      {"00000000h: 34 31 20 41 ",      true,  "41 "},
      {"00000000h: 34 31 20 41 ",      false, "41 "},
      {"00000000h: 34 31 20 41",       true,  "41 "},  // blank taken
      {"00000000h: 34 31 20 41",       false, "41 "},
      {"00000000h: 44 61 Da",          true,  "Da"},
      {"00000000h: 44 61 Da",          false, "Da"},
      {"00000000h: 31 32 20 61 70 70 6C 65 73 12 apples", false, "12 apples"},
      {"00000000h: 31 32 20 61 70 70 6C 65 73 12 apples", true,  "12 apples"},
      // The pairs edited, the column left as it was: nothing tells whether
      // "Da" is a pair, so the line is refused rather than guessed.
      {"00000000h: 45 61 Da",          false, nullptr},
      // Two readings that both show their bytes.
      {"00000000h: 01 01 11",          true,  nullptr},
      {"00000000h: 01 01 11",          false, nullptr},
      // Characters that are no pairs leave one reading, checked or not.
      {"00000000h: 45 61 xy",          false, "Ea"},
      {"00000000h: 41 42 43 ABC",      false, "ABC"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ParsedLine line = parse(c.text, c.checkText);
    const LineReading& r = line.withText;
    if (!c.bytes) {
      EXPECT_FALSE(r.valid) << c.text << " " << c.checkText;
      EXPECT_EQ(r.problem, LineProblem::ambiguous) << c.text;
      continue;
    }
    ASSERT_TRUE(r.valid) << c.text << " " << c.checkText << ": "
                         << lineProblemText(r.problem);
    EXPECT_EQ(bytesOf(line, r), c.bytes) << c.text << " " << c.checkText;
  }
}

// An editor that re-encoded the dump turned the character column's bytes
// from 0x80 into characters of several bytes: read alone, the pairs still
// stand, the column counted in characters. A column of the wrong length
// still fails.
TEST(ParseDumpLine, PairsAloneUnderAReencodedColumn) {
  struct Case {
    const char* name;
    std::string text;
    const char* bytes;  // null: no reading
  };
  const std::string pad(3 * 12, ' ');  // 4 bytes of a line of 16
  const Case cases[] = {
      {"Latin-1 as UTF-8",
       "00000000h: 41 F6 80 42 A\xC3\xB6\xC2\x80"
       "B",
       "A\xF6\x80"
       "B"},
      {"replacement characters",
       "00000000h: 41 F6 80 42 A\xEF\xBF\xBD\xEF\xBF\xBD"
       "B",
       "A\xF6\x80"
       "B"},
      {"short line, padded",
       "00000010h: 41 F6 81 A0 " + pad + "A\xC3\xB6\xC2\x81\xC2\xA0",
       "A\xF6\x81\xA0"},
      {"a character too many", "00000000h: 41 42 AB\xC3\xB6", nullptr},
      {"as written, ASCII", "00000000h: 41 42 20 43 AB C", "AB C"},
  };
  for (const Case& c : cases) {
    ParsedLine line;
    parsePairsAlone(c.text.data(), c.text.size(), line);
    if (!c.bytes) {
      EXPECT_FALSE(line.withText.valid) << c.name;
      continue;
    }
    ASSERT_TRUE(line.withText.valid)
        << c.name << ": " << lineProblemText(line.withText.problem);
    EXPECT_EQ(bytesOf(line, line.withText), c.bytes) << c.name;
    // Checked byte by byte, the same line does not read with its column.
    if (std::string(c.name) != "as written, ASCII") {
      EXPECT_FALSE(parse(c.text).withText.valid) << c.name;
      EXPECT_TRUE(hasWideCharacters(c.text.data(), c.text.size())) << c.name;
    }
  }
}

}  // namespace
}  // namespace tavlorn
