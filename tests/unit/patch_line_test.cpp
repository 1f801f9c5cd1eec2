/*
 * Table-driven checks of classifyPatchLine, which sorts one line of patch text into a role and
 * says where its dump text or number starts. The first test runs each sample line forward and
 * reversed, comparing role, diff form, text pointer, length and column. The second builds size
 * lines from a sign and a string of digits, and checks the parsed number, above all near the
 * 64-bit limit. Both pass a pointer with a length and share no state, so a failure is told apart
 * by the line's name and the -R suffix.
 */
#include "patch/patch_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tavlorn {
namespace {

// Turns a role into text for failure messages. The switch has no default, so a value outside the
// listed roles falls through to "?" and still prints.
const char* roleName(LineRole role) {
  switch (role) {
    case LineRole::nothing:
      return "nothing";
    case LineRole::write:
      return "write";
    case LineRole::expect:
      return "expect";
    case LineRole::expectSize:
      return "expectSize";
    case LineRole::setSize:
      return "setSize";
    case LineRole::badSize:
      return "badSize";
    case LineRole::hunk:
      return "hunk";
  }
  return "?";
}

// What each kind of line asks for, forward and with -R.
TEST(ClassifyPatchLine, Roles) {
  // Means two things: in textAt it demands a null text pointer, while in column it turns the check
  // off.
  constexpr std::size_t no = ~std::size_t{0};  // no text, or not looked at
  struct Case {
    const char* name;
    std::string line;
    LineRole forward, reverse;
    bool diffForm;
    // Counted from 0, while column counts from 1. In "-00000010h: 41 A" the sign is at 0, so
    // textAt is 1 and column is 2. For "+size 10" the number follows six characters, which gives
    // column 7.
    std::size_t textAt;  // where the dump line starts
    std::size_t column;
  };
  // clang-format off
  const Case cases[] = {
    {"empty",        "",                  LineRole::nothing, LineRole::nothing, false, no, 0},
    {"spaces",       "   ",               LineRole::nothing, LineRole::nothing, false, no, 0},
    {"one space",    " ",                 LineRole::nothing, LineRole::nothing, false, no, 0},
    {"tabs",         "\t \t",             LineRole::nothing, LineRole::nothing, false, no, 0},
    {"comment",      "# tavlorn-diff a b", LineRole::nothing, LineRole::nothing, false, no, 0},
    {"bare #",       "#",                 LineRole::nothing, LineRole::nothing, false, no, 0},
    {"dump line",    "00000010h: 41 A",   LineRole::write,   LineRole::write,   false, 0,  1},
    {"not a dump line", "hello",          LineRole::write,   LineRole::write,   false, 0,  1},
    {"tab first",    "\tx",               LineRole::write,   LineRole::write,   false, 0,  1},
    {"old side",     "-00000010h: 41 A",  LineRole::expect,  LineRole::write,   true,  1,  2},
    {"new side",     "+00000010h: 41 A",  LineRole::write,   LineRole::expect,  true,  1,  2},
    {"context",      " 00000010h: 41 A",  LineRole::expect,  LineRole::expect,  true,  1,  2},
    {"bare minus",   "-",                 LineRole::expect,  LineRole::write,   true,  1,  2},
    {"bare plus",    "+",                 LineRole::write,   LineRole::expect,  true,  1,  2},
    {"-size",        "-size 10",          LineRole::expectSize, LineRole::setSize, false, no, 7},
    {"+size",        "+size 10",          LineRole::setSize, LineRole::expectSize, false, no, 7},
    {"no digits",    "+size ",            LineRole::badSize, LineRole::badSize, false, no, 7},
    {"not digits",   "-size x",           LineRole::badSize, LineRole::badSize, false, no, 7},
    {"sign",         "+size -1",          LineRole::badSize, LineRole::badSize, false, no, 7},
    {"space after",  "+size 1 ",          LineRole::badSize, LineRole::badSize, false, no, 7},
    {"two spaces",   "+size  1",          LineRole::badSize, LineRole::badSize, false, no, 7},
    {"hexadecimal",  "+size 0x10",        LineRole::badSize, LineRole::badSize, false, no, 7},
    {"context size", " size 10",          LineRole::badSize, LineRole::badSize, false, no, no},
    // Without the space it is no size line: a diff line that will not parse.
    {"size, no space", "+size",           LineRole::write,   LineRole::expect,  true,  1,  2},
    {"size glued",   "-size10",           LineRole::expect,  LineRole::write,   true,  1,  2},
    {"capital",      "+Size 10",          LineRole::write,   LineRole::expect,  true,  1,  2},
    // Hunk headers, read or not, are never dump lines.
    {"hunk",         "@@ -5h,0 +5h,1 @@", LineRole::hunk,    LineRole::hunk,    false, no, 1},
    {"bad hunk",     "@@ -5h +5h @@",     LineRole::hunk,    LineRole::hunk,    false, no, 1},
    {"bare @@",      "@@",                LineRole::hunk,    LineRole::hunk,    false, no, 1},
    {"one @",        "@ -5h,0 +5h,1 @",   LineRole::write,   LineRole::write,   false, 0,  1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Reversing swaps the roles of "-" and "+" lines. Context lines, plain dump lines, hunk
    // headers and malformed size lines keep theirs.
    for (bool reverse : {false, true}) {
      std::string name = std::string(c.name) + (reverse ? ", -R" : "");
      // Not terminated: the length alone ends the line.
      std::string held = c.line + "9";
      // The extra 9 is a digit on purpose. With "+size " a parser that read one character too far
      // would see "+size 9" and report setSize instead of badSize.
      PatchLine p = classifyPatchLine(held.data(), c.line.size(), reverse);
      LineRole role = reverse ? c.reverse : c.forward;
      EXPECT_EQ(p.role, role) << name << ": " << roleName(p.role);
      EXPECT_EQ(p.diffForm, c.diffForm) << name;
      if (c.textAt == no) {
        EXPECT_EQ(p.text, nullptr) << name;
      } else {
        // The result must point into held itself, so the caller's buffer has to outlive it. A bare
        // "-" still gets a non-null pointer, to its end, with length 0.
        EXPECT_EQ(p.text, held.data() + c.textAt) << name;
        EXPECT_EQ(p.length, c.line.size() - c.textAt) << name;
      }
      if (c.column != no) {
        EXPECT_EQ(p.column, c.column) << name;
      }
    }
  }
}

// The number of a size line: decimal, from 0 to 2^64 - 1.
TEST(ClassifyPatchLine, SizeValues) {
  struct Case {
    std::string digits;
    bool valid;
    std::uint64_t size;
  };
  // The refused values overflow at different steps. 18446744073709551616 fails when its last digit
  // is added: 1844674407370955161 * 10 still fits, and adding 6 passes the limit by one. For
  // 18446744073709551620 the multiplication by ten already overflows. 184467440737095516150 is the
  // largest valid value with one more digit.
  const Case cases[] = {
      {"0", true, 0},
      {"1", true, 1},
      {"007", true, 7},
      {"4294967296", true, std::uint64_t{1} << 32},
      {"18446744073709551615", true, ~std::uint64_t{0}},
      {"18446744073709551614", true, ~std::uint64_t{0} - 1},
      {"18446744073709551616", false, 0},
      {"18446744073709551620", false, 0},
      {"19999999999999999999", false, 0},
      {"99999999999999999999", false, 0},
      {"184467440737095516150", false, 0},
      {"", false, 0},
      {"1a", false, 0},
      {"a1", false, 0},
  };
  for (const Case& c : cases) {
    for (const char* sign : {"-", "+"}) {
      for (bool reverse : {false, true}) {
        std::string line = std::string(sign) + "size " + c.digits;
        std::string name = line + (reverse ? ", -R" : "");
        PatchLine p = classifyPatchLine(line.data(), line.size(), reverse);
        // The size in an invalid row is only a filler: the loop moves on before comparing it.
        if (!c.valid) {
          EXPECT_EQ(p.role, LineRole::badSize) << name;
          continue;
        }
        // True for "+" forward and for "-" with -R, since reversing exchanges the side that is
        // checked with the side that is set.
        bool sets = (sign[0] == '+') != reverse;
        EXPECT_EQ(p.role, sets ? LineRole::setSize : LineRole::expectSize)
            << name << ": " << roleName(p.role);
        EXPECT_EQ(p.size, c.size) << name;
        EXPECT_EQ(p.column, 7u) << name;
      }
    }
  }
}

}  // namespace
}  // namespace tavlorn
