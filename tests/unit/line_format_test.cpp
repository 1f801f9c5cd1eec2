/*
 * Checks the text of single dump lines down to the byte: offset, hex pairs, alignment blanks,
 * character column and line end. Most cases go through layOut, which builds the layout from the
 * settings, works out the offset's leading zeros and hands back the formatted text, so an
 * expectation can compare a whole line or its size. The zero fill is also checked by itself
 * against a table.
 */
#include "dump/line_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/sample_bytes.h"

namespace tavlorn {
namespace {

// The caller works out pad, the count of blanks between the last pair and the character column; a
// full line or a sole short one passes 0.
std::string layOut(const DumpSettings& s, std::uint64_t offset,
                   const std::string& bytes, std::size_t pad) {
  LineLayout layout;
  makeLineLayout(s, s.offsetWidth, layout);
  char text[maxLineText];
  std::uint32_t fill = offsetFill(layout.offsetWidth, offsetDigits(offset));
  std::size_t n = formatDumpLine(
      text, layout, offset, fill,
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pad);
  // The length comes from the formatter and not from a terminator, so a line with zero bytes in it
  // stays whole.
  return std::string(text, n);
}

const std::string exampleBytes = tavlorn_test::exampleBytes();

TEST(FormatDumpLine, WorkedExample) {
  DumpSettings s;
  std::string full = layOut(s, 0, exampleBytes.substr(0, 16), 0);
  // Four of 16 bytes are left; the 12 missing pairs take 3 columns each, hence a pad of 36.
  std::string last = layOut(s, 16, exampleBytes.substr(16), 36);
  EXPECT_EQ(full,
            "00000000h: 44 61 74 61 20 62 6C 6B 09 6C 69 6E 65 0D 0A 00 "
            "Data blk.line...\n");
  EXPECT_EQ(last, "00000010h: 45 4E 44 21 " + std::string(36, ' ') + "END!\n");
  // 11 for the offset with its "h: ", 48 for 16 pairs and 16 characters make 75, plus the line
  // end.
  EXPECT_EQ(full.size(), 75u + 1);
  // 11 + 12 for four pairs + 36 blanks + 4 characters make 63.
  EXPECT_EQ(last.size(), 63u + 1);
  // END! starts in the column of "Data blk".
  EXPECT_EQ(last.find("END!"), full.find("Data"));

  s.noCharData = true;
  EXPECT_EQ(layOut(s, 0, exampleBytes.substr(0, 16), 0).size(), 59u + 1);
  // The alignment blanks are written even with no column to align: 11 + 12 + 36 = 59.
  std::string bare = layOut(s, 16, exampleBytes.substr(16), 36);
  EXPECT_EQ(bare.size(), 59u + 1);
  EXPECT_EQ(bare.substr(bare.size() - 2), " \n");
}

// Every byte value against a plain reference: "%02X " in the hex column and
// the byte itself, or the replacement below 0x20, in the character column.
TEST(FormatDumpLine, EveryByteValue) {
  DumpSettings s;
  s.replaceChar = '~';
  for (int base = 0; base < 256; base += 16) {
    std::string bytes;
    for (int b = base; b < base + 16; ++b) bytes += static_cast<char>(b);
    std::string expected;
    char head[32];
    std::snprintf(head, sizeof head, "%08Xh: ", base);
    expected += head;
    for (int b = base; b < base + 16; ++b) {
      char pair[8];
      std::snprintf(pair, sizeof pair, "%02X ", b);
      expected += pair;
    }
    for (int b = base; b < base + 16; ++b)
      expected += b < 0x20 ? '~' : static_cast<char>(b);
    expected += '\n';
    EXPECT_EQ(layOut(s, static_cast<std::uint64_t>(base), bytes, 0), expected);
  }
}

TEST(FormatDumpLine, NulReplacementKeepsOneCharacterPerByte) {
  DumpSettings s;
  s.replaceChar = '\0';
  // The literal is split because "\x0AA" would be read as one escape, and the explicit lengths 3
  // and 24 keep the zero bytes in the strings.
  EXPECT_EQ(layOut(s, 0,
                   std::string("\x0A"
                               "A\x01",
                               3),
                   0),
            std::string("00000000h: 0A 41 01 \0A\0\n", 24));
}

TEST(FormatDumpLine, Offsets) {
  DumpSettings s;
  s.offsetWidth = 12;
  EXPECT_EQ(layOut(s, 0x10, "A", 0), "000000000010h: 41 A\n");
  // The width is a minimum: an offset with more digits is written in full, never cut.
  s.offsetWidth = 1;
  EXPECT_EQ(layOut(s, 0x100, "A", 0), "100h: 41 A\n");
  s.offsetWidth = 0;
  EXPECT_EQ(layOut(s, 0, "A", 0), "0h: 41 A\n");
  EXPECT_EQ(layOut(s, 0x1A0, "A", 0), "1A0h: 41 A\n");
  s.offsetWidth = 8;
  EXPECT_EQ(layOut(s, 0x80000000, "A", 0), "80000000h: 41 A\n");
  EXPECT_EQ(layOut(s, 0x123456789AB, "A", 0), "123456789ABh: 41 A\n");
  EXPECT_EQ(layOut(s, ~0ull, "", 0), "FFFFFFFFFFFFFFFFh: \n");
}

// The fill is width minus digits, or 0 once the digits reach the width. Widths from 0x80000000 up
// also give 0 instead of some two billion zeros.
TEST(OffsetFill, Table) {
  struct {
    std::uint32_t width;
    unsigned digits;
    std::uint32_t fill;
  } cases[] = {
      {8, 1, 7},          {8, 8, 0},          {8, 9, 0},
      {0, 1, 0},          {1, 3, 0},          {0x7FFFFFFF, 1, 0x7FFFFFFE},
      {0x80000000, 1, 0}, {0x80000007, 1, 0}, {0xFFFFFFFF, 1, 0},
  };
  for (auto c : cases)
    EXPECT_EQ(offsetFill(c.width, c.digits), c.fill) << c.width;
}

// The buffer in layOut has to hold this line: 11 + 300 + 100 + 1 = 412 characters.
TEST(FormatDumpLine, WidestLine) {
  DumpSettings s;
  std::string bytes(100, '\xFF');
  std::string line = layOut(s, 0, bytes, 0);
  std::string hex;
  for (int i = 0; i < 100; ++i) hex += "FF ";
  EXPECT_EQ(line, "00000000h: " + hex + bytes + "\n");
  EXPECT_EQ(hex.size(), 300u);
}

}  // namespace
}  // namespace tavlorn
