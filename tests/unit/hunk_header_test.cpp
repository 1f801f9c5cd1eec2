/*
 * Checks the text form of a hunk header in both directions. The first test formats headers,
 * compares the exact text, then parses that text back and expects the same four numbers. The
 * second feeds hand-written lines to parseHunkHeader and to readHunkHeader, which must agree on
 * what is accepted, while the latter also says why a line was refused. Both tests walk a table and
 * name the failing row in the message.
 */
#include "dump/hunk_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tavlorn {
namespace {

std::string formatted(const HunkHeader& h, std::uint32_t width) {
  char text[hunkHeaderRoom(16)];
  // The returned count sets the string's length, so the buffer needs no terminating zero. The
  // buffer has room for 16-digit offsets, the widest used here.
  return std::string(text, formatHunkHeader(text, h, width));
}

TEST(HunkHeader, WritesOffsetsAsDumpLinesDo) {
  // The largest 64-bit value. A span at top - 1 of length 1 ends exactly on it, so it must still
  // survive the round trip.
  constexpr std::uint64_t top = ~std::uint64_t{0};
  struct Case {
    const char* name;
    HunkHeader header;
    // Digits the offsets are padded to: 5 at width 8 becomes 00000005. Lengths are plain decimal
    // without padding.
    std::uint32_t width;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
    {"insertion", {{5, 0}, {5, 1}}, 8, "@@ -00000005h,0 +00000005h,1 @@\n"},
    {"upper case", {{0xABCDEF, 12}, {0xABCDEE, 0}}, 8,
     "@@ -00ABCDEFh,12 +00ABCDEEh,0 @@\n"},
    {"wider", {{0x1234567890, 1}, {0, 0}}, 10,
     "@@ -1234567890h,1 +0000000000h,0 @@\n"},
    {"largest", {{top - 1, 1}, {0, top}}, 16,
     "@@ -FFFFFFFFFFFFFFFEh,1 +0000000000000000h,18446744073709551615 @@\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string text = formatted(c.header, c.width);
    EXPECT_EQ(text, c.text) << c.name;
    HunkHeader back;
    // The size less one leaves out the closing newline. ASSERT ends the test here, since the
    // values in back mean nothing after a failed parse.
    ASSERT_TRUE(parseHunkHeader(text.data(), text.size() - 1, back)) << c.name;
    EXPECT_EQ(back.oldSpan.start, c.header.oldSpan.start) << c.name;
    EXPECT_EQ(back.oldSpan.length, c.header.oldSpan.length) << c.name;
    EXPECT_EQ(back.newSpan.start, c.header.newSpan.start) << c.name;
    EXPECT_EQ(back.newSpan.length, c.header.newSpan.length) << c.name;
  }
}

TEST(HunkHeader, ReadsOnlyWhatTheFormatAllows) {
  struct Case {
    const char* line;
    bool reads;
    // Compared only when reads is true; the zeros in refused rows are fillers.
    std::uint64_t oldStart, oldLength, newStart, newLength;
  };
  // clang-format off
  const Case cases[] = {
    {"@@ -5h,0 +5h,1 @@",                   true,  5, 0, 5, 1},
    {"@@ -0000000ah,3 +0Bh,04 @@",          true,  10, 3, 11, 4},
    {"@@ -5h,0 +5h,1 @@  \t",               true,  5, 0, 5, 1},
    {"@@ -0000000000000000000005h,0 +5h,1 @@", true, 5, 0, 5, 1},
    {"@@ -5h,0 +5h,1 @@ x",                 false, 0, 0, 0, 0},
    {"@@ -5,0 +5,1 @@",                     false, 0, 0, 0, 0},
    {"@@ -5h0 +5h,1 @@",                    false, 0, 0, 0, 0},
    {"@@ -h,0 +5h,1 @@",                    false, 0, 0, 0, 0},
    {"@@ -5h, +5h,1 @@",                    false, 0, 0, 0, 0},
    {"@@ +5h,0 -5h,1 @@",                   false, 0, 0, 0, 0},
    {"@@ -5h,0  +5h,1 @@",                  false, 0, 0, 0, 0},
    {"@@-5h,0 +5h,1 @@",                    false, 0, 0, 0, 0},
    {"@@ -5h,0 +5h,1 @",                    false, 0, 0, 0, 0},
    {"@@ -5h,-1 +5h,1 @@",                  false, 0, 0, 0, 0},
    // Seventeen digits, or a span past 2^64 - 1: refused, never wrapped.
    {"@@ -10000000000000000h,0 +5h,1 @@",   false, 0, 0, 0, 0},
    {"@@ -FFFFFFFFFFFFFFFFh,1 +5h,1 @@",    false, 0, 0, 0, 0},
    {"@@ -FFFFFFFFFFFFFFFFh,0 +0h,18446744073709551615 @@", true,
     ~std::uint64_t{0}, 0, 0, ~std::uint64_t{0}},
    {"@@ -0h,18446744073709551616 +0h,0 @@", false, 0, 0, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string line = c.line;
    HunkHeader h;
    ASSERT_EQ(parseHunkHeader(line.data(), line.size(), h), c.reads) << c.line;
    // The refused ones of the right form are told apart.
    bool far = line.find("10000000000000000h") != std::string::npos ||
               line.find("FFFFFFFFFFFFFFFFh,1 ") != std::string::npos ||
               line.find(",18446744073709551616 ") != std::string::npos;
    // Since reads is tested first, far matters only for refused lines.
    EXPECT_EQ(readHunkHeader(line.data(), line.size(), h),
              c.reads ? HunkHeaderRead::ok
              : far   ? HunkHeaderRead::pastTheEnd
                      : HunkHeaderRead::notHeader)
        << c.line;
    if (!c.reads) continue;
    EXPECT_EQ(h.oldSpan.start, c.oldStart) << c.line;
    EXPECT_EQ(h.oldSpan.length, c.oldLength) << c.line;
    EXPECT_EQ(h.newSpan.start, c.newStart) << c.line;
    EXPECT_EQ(h.newSpan.length, c.newLength) << c.line;
  }
}

}  // namespace
}  // namespace tavlorn
