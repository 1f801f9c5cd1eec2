// tavlorn-patch --relocate: a diff of OLD and NEW applied to OLD2, which is
// OLD with other bytes put in and taken out before, between and after the
// edited stretches. The edits must land where their bytes are in OLD2, and
// what cannot be placed for sure is refused with FILE as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

std::string randomBytes(std::size_t size, std::mt19937& gen) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
  return bytes;
}

std::string hexOf(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX",
                static_cast<unsigned long long>(value));
  return text;
}

std::string pairsOf(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", c);
    text += pair;
  }
  return text;
}

// An edited stretch: its bytes in OLD, and in NEW.
struct Core {
  std::string before, after;
};

// Where a file is made of: per core, the bytes before it (filler), then
// the core; then the tail.
struct Layout {
  std::vector<std::string> fillers;
  std::vector<Core> cores;
  std::string tail;
};

// How OLD2 differs from OLD: bytes put in before each core (and before the
// tail, at the end of the list), and bytes of each filler taken out from
// its start.
struct Changes {
  std::vector<std::size_t> inserted;  // fillers.size() + 1 counts
  std::vector<std::size_t> trimmed;   // fillers.size() counts
};

enum class Edit { replace, insert, remove };

// A core of 256 random bytes edited in its middle, so that the lines a
// diff shows of it, with two lines of context, lie inside it.
Core makeCore(Edit edit, std::mt19937& gen, bool zeros = false) {
  Core core;
  core.before = randomBytes(256, gen);
  // Or zeros but for the 12 bytes the edit meets, as in padded data.
  if (zeros)
    core.before = std::string(116, '\0') + core.before.substr(0, 12) +
                  std::string(128, '\0');
  core.after = core.before;
  if (edit == Edit::replace)
    core.after.replace(120, 8, randomBytes(8, gen));
  else if (edit == Edit::insert)
    core.after.insert(120, randomBytes(5, gen));
  else
    core.after.erase(120, 6);
  return core;
}

// A filler of `filler` bytes before each edited core, then a tail of
// `tail` bytes; with `zeros`, fillers and cores are zeros around the edits.
Layout layoutOf(const std::vector<Edit>& edits, std::size_t filler,
                std::size_t tail, std::mt19937& gen, bool zeros = false) {
  Layout layout;
  for (Edit e : edits) {
    layout.fillers.push_back(zeros ? std::string(filler, '\0')
                                   : randomBytes(filler, gen));
    layout.cores.push_back(makeCore(e, gen, zeros));
  }
  layout.tail = randomBytes(tail, gen);
  return layout;
}

struct Files {
  std::string old, young, old2, expected;
};

// With `zeros`, what goes in after the start is zeros too: among zeros a
// diff may take the bytes a change shifts from the zeros on either side of
// it, which is the same for OLD but not where other bytes were put in
// between; a diff says where its bytes go, not what the edit was.
Files build(const Layout& layout, const Changes& changes, std::mt19937& gen,
            bool zeros = false) {
  Files f;
  for (std::size_t i = 0; i < layout.cores.size(); ++i) {
    f.old += layout.fillers[i] + layout.cores[i].before;
    f.young += layout.fillers[i] + layout.cores[i].after;
    std::string put = zeros && i > 0 ? std::string(changes.inserted[i], '\0')
                                     : randomBytes(changes.inserted[i], gen);
    std::string kept = layout.fillers[i].substr(changes.trimmed[i]);
    f.old2 += put + kept + layout.cores[i].before;
    f.expected += put + kept + layout.cores[i].after;
  }
  std::string put = zeros ? std::string(changes.inserted.back(), '\0')
                          : randomBytes(changes.inserted.back(), gen);
  f.old += layout.tail;
  f.young += layout.tail;
  f.old2 += put + layout.tail;
  f.expected += put + layout.tail;
  return f;
}

struct HunkLine {
  std::size_t line = 0;  // in the diff, from 1
  std::uint64_t oldStart = 0, oldLength = 0, newLength = 0;
};

std::vector<HunkLine> headersOf(const std::string& diff) {
  std::vector<HunkLine> headers;
  std::regex header(R"(@@ -([0-9A-F]+)h,(\d+) \+([0-9A-F]+)h,(\d+) @@)");
  std::size_t line = 0, at = 0;
  while (at < diff.size()) {
    std::size_t end = diff.find('\n', at);
    if (end == std::string::npos) end = diff.size();
    std::string text = diff.substr(at, end - at);
    ++line;
    std::smatch m;
    if (std::regex_search(text, m, header)) {
      HunkLine h;
      h.line = line;
      h.oldStart = std::stoull(m[1], nullptr, 16);
      h.oldLength = std::stoull(m[2]);
      h.newLength = std::stoull(m[4]);
      headers.push_back(h);
    }
    at = end + 1;
  }
  return headers;
}

class Relocate : public FolderTest {
 protected:
  // d.diff, from OLD to NEW, with the options given.
  std::string makeDiff(const Files& f, std::vector<std::string> options) {
    writeFile(path("old"), f.old);
    writeFile(path("new"), f.young);
    options.push_back("old");
    options.push_back("new");
    RunResult r = diff(options);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    writeFile(path("d.diff"), r.out);
    return r.out;
  }

  RunResult relocate(std::vector<std::string> options) {
    options.insert(options.begin(), "--relocate");
    options.push_back("t");
    options.push_back("d.diff");
    return patch(options);
  }

  // A refusal: exit 1 with these messages, t's bytes and time as before.
  void expectRefused(const RunResult& r, const std::string& bytes,
                     const std::string& err, const std::string& label) {
    EXPECT_EQ(r.exitCode, 1) << label << "\n" << r.err;
    EXPECT_EQ(r.err, withLineEnds(err)) << label;
    EXPECT_TRUE(readFile(path("t")) == bytes) << label;
    EXPECT_EQ(modified("t"), agedTime) << label;
  }
};

struct Case {
  const char* name;
  std::vector<Edit> edits;
  std::size_t filler;  // each filler's size
  Changes changes;
  std::vector<std::string> diffOptions;
  const char* unit;    // what the moves name: "hunk" or "change"
  bool zeros = false;  // fillers and cores of zeros around the edits
};

TEST_F(Relocate, EditsLandWhereTheirBytesAreNow) {
  const std::size_t mib = std::size_t{1} << 20;
  std::vector<Case> cases = {
      {"InsertedBefore",
       {Edit::replace, Edit::insert, Edit::remove},
       3000,
       {{1000, 0, 0, 0}, {0, 0, 0}},
       {},
       "hunk"},
      {"BetweenAndAfter",
       {Edit::insert, Edit::remove, Edit::replace, Edit::insert},
       5000,
       {{0, 700, 0, 33, 9000}, {0, 0, 4000, 17}},
       {},
       "hunk"},
      {"MoreThanAMiB",
       {Edit::remove, Edit::insert, Edit::replace},
       mib + mib / 2,
       {{mib + mib / 4, 0, 5, 2 * mib}, {0, mib + 100, mib / 2}},
       {},
       "hunk"},
      {"WithContext",
       {Edit::insert, Edit::remove, Edit::replace},
       4000,
       {{10, 20, 30, 40}, {1000, 2000, 3000}},
       {"-C", "2"},
       "hunk"},
      // Replacements alone make a diff at equal offsets.
      {"EqualOffsets",
       {Edit::replace, Edit::replace, Edit::replace},
       4000,
       {{64, 1000, 0, 12}, {0, 100, 3000}},
       {},
       "change"},
      // Every position of the zeros holds pieces of every key.
      {"AmongZeros",
       {Edit::insert, Edit::replace, Edit::remove},
       mib,
       {{70000, 0, 3, 9}, {0, 5000, 0}},
       {},
       "hunk",
       true},
  };
  std::mt19937 gen(11);
  std::regex moved(
      std::string("tavlorn-patch: d\\.diff:[0-9]+: (hunk|change) "
                  "[0-9]+ applied at 0x[0-9A-F]+ "
                  "\\([+-]0x[0-9A-F]+\\)"));
  for (const Case& c : cases) {
    Layout layout = layoutOf(c.edits, c.filler, c.filler, gen, c.zeros);
    Files f = build(layout, c.changes, gen, c.zeros);
    std::string d = makeDiff(f, c.diffOptions);
    EXPECT_EQ(d.find("@@") != std::string::npos, std::string(c.unit) == "hunk")
        << c.name << "\n"
        << d;

    // OLD itself: nothing moves, and nothing is said.
    writeFile(path("t"), f.old);
    RunResult r = relocate({});
    EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_TRUE(readFile(path("t")) == f.young) << c.name;

    writeFile(path("t"), f.old2);
    r = relocate({"--check"});
    EXPECT_EQ(r.exitCode, 1) << c.name << r.err;
    r = relocate({});
    EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
    EXPECT_TRUE(readFile(path("t")) == f.expected) << c.name;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < r.err.size(); ++lines) {
      std::size_t end = r.err.find('\n', at);
      std::string line = r.err.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_TRUE(std::regex_match(line, moved)) << c.name << ": " << line;
      EXPECT_NE(line.find(std::string(": ") + c.unit + " "), std::string::npos)
          << c.name << ": " << line;
      at = end + 1;
    }
    EXPECT_GE(lines, 1u) << c.name;
    EXPECT_LE(lines, c.edits.size()) << c.name;

    r = relocate({"--check"});
    EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
    ageFile("t");
    r = relocate({});
    expectRefused(r, f.expected,
                  "tavlorn-patch: t already holds what d.diff writes (applied "
                  "before?); -R undoes it\n",
                  c.name);
    r = relocate({"-R"});
    EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
    EXPECT_TRUE(readFile(path("t")) == f.old2) << c.name;
  }
}

// The hunks of a diff that all moved by the same stretch put in before
// them, as --dry-run lists them and as the run says it.
TEST_F(Relocate, DryRunListsWhereEachHunkWouldApply) {
  std::mt19937 gen(5);
  Layout layout = layoutOf({Edit::insert, Edit::remove}, 2000, 100, gen);
  Files f = build(layout, {{300, 0, 0}, {0, 0}}, gen);
  std::vector<HunkLine> hunks = headersOf(makeDiff(f, {}));
  ASSERT_EQ(hunks.size(), 2u);
  writeFile(path("t"), f.old2);
  ageFile("t");
  RunResult r = relocate({"--dry-run"});
  std::string out, err;
  for (std::size_t i = 0; i < hunks.size(); ++i) {
    const HunkLine& h = hunks[i];
    std::uint64_t at = h.oldStart + 300;
    out += "replace " + hexOf(at) + " to " + hexOf(at + h.oldLength) + " (" +
           std::to_string(h.oldLength) + " bytes) with " +
           std::to_string(h.newLength) + " bytes\n";
    err += "tavlorn-patch: d.diff:" + std::to_string(h.line) + ": hunk " +
           std::to_string(i + 1) + " would apply at " + hexOf(at) +
           " (+0x12C)\n";
  }
  out += "2 hunks, 5 bytes into t, " + std::to_string(f.expected.size()) +
         " bytes long after\n";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, withLineEnds(out));
  EXPECT_EQ(r.err, withLineEnds(err));
  EXPECT_EQ(readFile(path("t")), f.old2);
  EXPECT_EQ(modified("t"), agedTime);
}

TEST_F(Relocate, WhatCannotBePlacedForSureIsRefused) {
  std::mt19937 gen(3);
  Layout layout = layoutOf({Edit::replace, Edit::insert}, 3000, 3000, gen);
  Files f = build(layout, {{0, 0, 0}, {0, 0}}, gen);
  std::string d = makeDiff(f, {});
  std::vector<HunkLine> hunks = headersOf(d);
  ASSERT_EQ(hunks.size(), 2u) << d;
  // What each hunk is looked for by: its "-" line, the 16 bytes of OLD's
  // grid line that holds the edit.
  auto line = [&](int k) { return hunks[k].oldStart / 16 * 16; };
  auto lookedFor = [&](int k) {
    return "looked for its 16 bytes at " + hexOf(line(k)) + " (" +
           pairsOf(f.old.substr(line(k), 8)) + " ...)";
  };
  auto at = [&](int k) { return ":" + std::to_string(hunks[k].line) + ": "; };
  std::string first = layout.fillers[0] + layout.cores[0].before;
  std::string second = layout.fillers[1] + layout.cores[1].before;
  std::string put = randomBytes(500, gen);

  struct Refusal {
    const char* name;
    std::string old2, err;
  };
  std::vector<Refusal> refusals;
  // Hunk 2's core gone; hunk 1 moved and found.
  refusals.push_back({"Vanished", put + first + layout.fillers[1] + layout.tail,
                      "tavlorn-patch: d.diff" + at(1) +
                          "hunk 2 is nowhere in t: " + lookedFor(1) + "\n"});
  // Hunk 2's core twice, after bytes put in between the hunks.
  std::uint64_t again = first.size() + 500 + second.size() + 3000;
  refusals.push_back(
      {"Twice", first + put + second + layout.tail + second + layout.tail,
       "tavlorn-patch: d.diff" + at(1) + "hunk 2 is in 2 places in t (" +
           hexOf(line(1) + 500) + ", " + hexOf(line(1) - first.size() + again) +
           "), and may go in one only: " + lookedFor(1) + "\n"});
  // The two cores swapped: hunk 2 now comes before hunk 1 ends.
  std::uint64_t by = second.size();   // hunk 1 moves on by hunk 2's stretch
  std::uint64_t back = first.size();  // hunk 2 moves back by hunk 1's
  refusals.push_back({"Swapped", second + first + layout.tail,
                      "tavlorn-patch: d.diff" + at(1) + "hunk 2 is at " +
                          hexOf(hunks[1].oldStart - back) + " (-" +
                          hexOf(back) + ") in t, before hunk 1 ends (" +
                          hexOf(line(0) + 16 + by) +
                          "): they keep their order\n"});
  for (const Refusal& refusal : refusals) {
    writeFile(path("t"), refusal.old2);
    ageFile("t");
    expectRefused(relocate({}), refusal.old2, refusal.err, refusal.name);
    expectRefused(relocate({"--dry-run"}), refusal.old2, refusal.err,
                  refusal.name);
  }

  // Lines of 4 bytes: the 8 replaced bytes of hunk 1 are two lines, just
  // enough to look for, and the one line of hunk 2 too little; two lines of
  // context around it are enough.
  std::string shortDiff = makeDiff(f, {"-w", "4"});
  std::vector<HunkLine> shortHunks = headersOf(shortDiff);
  ASSERT_EQ(shortHunks.size(), 2u) << shortDiff;
  std::string moved = put + f.old;
  writeFile(path("t"), moved);
  ageFile("t");
  std::string err =
      "tavlorn-patch: d.diff:" + std::to_string(shortHunks[1].line) +
      ": hunk 2 is not where the diff says, and its 4 bytes are too few to "
      "look for elsewhere (8 or more); tavlorn-diff -C N, with N lines of "
      "context, makes it relocatable\n";
  expectRefused(relocate({}), moved, err, "FourByteLines");
  makeDiff(f, {"-w", "4", "-C", "2"});
  RunResult r = relocate({});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(readFile(path("t")) == put + f.young);
}

// Where FILE's edges or fill meet what is looked for.
TEST_F(Relocate, EdgesAndFill) {
  std::mt19937 gen(21);
  std::string old = randomBytes(4096, gen);
  Files f;
  f.old = old;
  f.young = old;
  f.young[0x108] = static_cast<char>(f.young[0x108] ^ 0xFF);
  makeDiff(f, {});
  std::string lineBytes = pairsOf(old.substr(0x100, 8));
  // FILE starting one byte into the changed line: the line's pieces are
  // looked for right at FILE's start, and the line is not there.
  std::string cut = old.substr(0x101);
  writeFile(path("t"), cut);
  ageFile("t");
  expectRefused(relocate({}), cut,
                "tavlorn-patch: d.diff:2: change 1 is nowhere in t: looked "
                "for its 16 bytes at 0x100 (" +
                    lineBytes + " ...)\n",
                "FileStartsInTheLine");

  // Padding before the changed bytes, as in many other places of FILE: what
  // is looked for is the part unlike the padding, found once.
  std::string padded = old;
  padded.replace(0x400, 64, std::string(64, '\0'));
  f.old = padded;
  f.young = padded;
  f.young[0x448] = static_cast<char>(f.young[0x448] ^ 0xFF);
  makeDiff(f, {"-C", "4"});
  std::string many = "\1";
  for (int i = 0; i < 12; ++i)
    many += randomBytes(50, gen) + std::string(64, '\0');
  writeFile(path("t"), many + padded);
  RunResult r = relocate({});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err,
            withLineEnds("tavlorn-patch: d.diff:2: change 1 applied at " +
                         hexOf(0x400 + many.size()) + " (+" +
                         hexOf(many.size()) + ")\n"));
  EXPECT_TRUE(readFile(path("t")) == many + f.young);

  // Bytes put after OLD's end, with nothing of OLD shown beside them: where
  // OLD ends in another file is not known.
  f.old = old;
  f.young = old + "TAIL";
  makeDiff(f, {});
  writeFile(path("t"), "unrelated");
  ageFile("t");
  expectRefused(relocate({}), "unrelated",
                "tavlorn-patch: d.diff:4: change 1 changes the size of t, so "
                "it belongs at its end, and shows too few of the bytes before "
                "it to find that end (8 or more); tavlorn-diff -C N, with N "
                "lines of context, makes it relocatable\n",
                "AppendedToAnotherFile");
  // A FILE that is not there is not made: the run goes on as without
  // --relocate.
  RunResult missing = patch({"--relocate", "nothing", "d.diff"});
  EXPECT_EQ(missing.exitCode, 1) << missing.err;
  EXPECT_EQ(missing.err,
            withLineEnds(
                "tavlorn-patch: d.diff:2: nothing does not have the size this "
                "line expects\n"));
  EXPECT_FALSE(fileExists(path("nothing")));
  // Zeros at OLD's end and bytes put after them: on OLD itself nothing
  // moves, though the lines at the end show only zeros.
  f.old = old.substr(0, 32) + std::string(4, '\0');
  f.young = f.old + "tail";
  makeDiff(f, {});
  writeFile(path("t"), f.old);
  RunResult onOld = relocate({});
  EXPECT_EQ(onOld.exitCode, 0) << onOld.err;
  EXPECT_TRUE(readFile(path("t")) == f.young);
  RunResult back = relocate({"-R"});
  EXPECT_EQ(back.exitCode, 0) << back.err;
  EXPECT_TRUE(readFile(path("t")) == f.old);
  // --check looks for the new side with its context: a change whose new
  // bytes are twice in FILE is found once with its context.
  f.old = old.substr(0, 64);
  f.young = f.old;
  f.young.replace(0x20, 8, "NEWBYTES");
  makeDiff(f, {"-w", "8", "-C", "1"});
  std::string twice = "12345" + f.young + "NEWBYTES";
  writeFile(path("t"), twice);
  RunResult checked = relocate({"--check"});
  EXPECT_EQ(checked.exitCode, 0) << checked.err;
  EXPECT_EQ(
      checked.err,
      withLineEnds("tavlorn-patch: d.diff:2: change 1 is at 0x1D (+0x5)\n"));
}

// A change into padding shows only zeros of OLD, which are at its old place
// too: it goes where the changes beside it went, and only when they agree.
TEST_F(Relocate, ChangesAmongFillGoWithTheirNeighbours) {
  std::mt19937 gen(33);
  std::string old = randomBytes(0x800, gen) + std::string(0x200, '\0') +
                    randomBytes(0x800, gen);
  Files f;
  f.old = old;
  f.young = old;
  f.young[0x108] = static_cast<char>(f.young[0x108] ^ 0xFF);
  f.young.replace(0x900, 16, "SIGNATURE-BLOCK!");
  f.young[0xB08] = static_cast<char>(f.young[0xB08] ^ 0xFF);
  makeDiff(f, {});
  std::string front = randomBytes(0x40, gen);
  writeFile(path("t"), front + old);
  RunResult r = relocate({});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(
      r.err,
      withLineEnds(
          "tavlorn-patch: d.diff:2: change 1 applied at 0x140 (+0x40)\n"
          "tavlorn-patch: d.diff:4: change 2 applied at 0x940 (+0x40)\n"
          "tavlorn-patch: d.diff:6: change 3 applied at 0xB40 (+0x40)\n"));
  EXPECT_TRUE(readFile(path("t")) == front + f.young);
  // Bytes put into the padding too: the changes around it part.
  std::string apart =
      front + old.substr(0, 0x880) + randomBytes(0x10, gen) + old.substr(0x880);
  writeFile(path("t"), apart);
  ageFile("t");
  expectRefused(relocate({}), apart,
                "tavlorn-patch: d.diff:4: change 2 holds only 00 bytes, which "
                "are in many places, so it goes where the units beside it go, "
                "and they moved apart (+0x40, +0x50)\n",
                "Apart");
  // A dump that does not read is trouble, found also when a change is
  // refused.
  writeFile(path("d.diff"), readFile(path("d.diff")) + "garbage line\n");
  RunResult garbage = relocate({});
  EXPECT_EQ(garbage.exitCode, 2);
  EXPECT_EQ(garbage.err,
            withLineEnds("tavlorn-patch: d.diff:9:1: not a dump line\n"));
  EXPECT_TRUE(readFile(path("t")) == apart);
}

// A diff at equal offsets that changes the size belongs at FILE's end: the
// lines that reach OLD's end are not looked for anywhere else.
TEST_F(Relocate, ASizeChangeBelongsAtTheEnd) {
  std::mt19937 gen(9);
  std::string body = randomBytes(5000, gen), end = randomBytes(40, gen);
  std::string put = randomBytes(777, gen);
  Files f;
  f.old = body + end;
  f.young = body + randomBytes(70, gen);
  makeDiff(f, {});
  // OLD with bytes put in before: the change goes to the end, moved.
  writeFile(path("t"), put + f.old);
  RunResult r = relocate({});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(readFile(path("t")) == put + f.young);
  r = relocate({"-R"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(readFile(path("t")) == put + f.old);
  // With bytes after OLD's end, the end is elsewhere: refused.
  std::string longer = f.old + put;
  writeFile(path("t"), longer);
  ageFile("t");
  std::string lineAt = hexOf(5000 / 16 * 16);
  std::string err =
      "tavlorn-patch: d.diff:4: change 1 changes the size of t, so it "
      "belongs at its end, and is not there: looked for its " +
      std::to_string(f.old.size() - 5000 / 16 * 16) + " bytes at " + lineAt +
      " (" + pairsOf(f.old.substr(5000 / 16 * 16, 8)) + " ...) at " +
      hexOf(5000 / 16 * 16 + put.size()) + "\n";
  expectRefused(relocate({}), longer, err, "BytesAfterTheEnd");
  // A FILE shorter than the lines that reach OLD's end cannot end with them.
  std::string shorter = end.substr(0, 10);
  writeFile(path("t"), shorter);
  ageFile("t");
  err =
      "tavlorn-patch: d.diff:4: change 1 changes the size of t, so it "
      "belongs at its end, and is not there: looked for its " +
      std::to_string(f.old.size() - 5000 / 16 * 16) + " bytes at " + lineAt +
      " (" + pairsOf(f.old.substr(5000 / 16 * 16, 8)) +
      " ...), and t is too short to end with it\n";
  expectRefused(relocate({}), shorter, err, "FileTooShort");
}

}  // namespace
}  // namespace tavlorn_test
