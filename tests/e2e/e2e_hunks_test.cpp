// End-to-end runs of the diff form with hunks: tavlorn-diff writes it where
// content moved between OLD and NEW, tavlorn-patch applies it. The
// guarantee tests check outcomes (NEW rebuilt exactly, -R gives OLD back,
// refusals leave FILE alone), which hold for any correct alignment; exact
// hunks are checked only where one edit on random bytes leaves no choice.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/sample_bytes.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

// Bytes from a fixed seed, the same on every run.
std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
  return bytes;
}

// A byte unlike both of two others.
char unlike(char a, char b) {
  char c = static_cast<char>(a ^ 0x55);
  while (c == a || c == b) c = static_cast<char>(c + 1);
  return c;
}

std::string hex8(std::size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%08zX", value);
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // Windows builds end their lines with CR LF.
    std::size_t stop = end > at && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(at, stop - at));
    at = end + 1;
  }
  return lines;
}

// The staged files that a run may leave beside FILE.
std::vector<std::string> stagedFiles(const std::string& dir) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.find(".tavlorn-patch-") != std::string::npos ||
        name.find(".tavlorn-journal") != std::string::npos)
      found.push_back(name);
  }
  closedir(d);
  return found;
}

class Hunks : public FolderTest {
 protected:
  // tavlorn-patch FILE d.txt with `diffText` in d.txt.
  RunResult apply(std::vector<std::string> args, const std::string& diffText) {
    writeFile(path("d.txt"), diffText);
    args.push_back("d.txt");
    return patch(args);
  }

  // tavlorn -nl -wW of a file: its lines by their offset text.
  std::map<std::string, std::string> dumpLines(const std::string& name,
                                               int width) {
    std::map<std::string, std::string> lines;
    RunResult r = tavlorn({"-nl", "-w" + std::to_string(width), name});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line : linesOf(r.out))
      lines[line.substr(0, line.find('h'))] = line;
    return lines;
  }

  // A refusal: the exit code and message, FILE's bytes and time as before,
  // no staged file left.
  void expectRefused(const std::string& file, const std::string& bytes,
                     const RunResult& run, int code, const std::string& err,
                     const std::string& label) {
    EXPECT_EQ(run.exitCode, code) << label << run.err;
    if (!err.empty()) {
      EXPECT_EQ(run.err, withLineEnds(err)) << label;
    }
    EXPECT_EQ(readFile(path(file)), bytes) << label;
    EXPECT_EQ(modified(file), agedTime) << label;
    EXPECT_EQ(stagedFiles(dir_), std::vector<std::string>{}) << label;
  }
};

using DiffHunks = Hunks;
using PatchHunks = Hunks;

enum class Form { hunks, offsets, either };

struct Pair {
  std::string name;
  std::string before, after;
  Form form;
  std::string header;  // the one hunk header where it is certain
};

std::vector<Pair> shiftedPairs() {
  const std::string base = randomBytes(3000, 1);
  const std::string block = randomBytes(300, 2);
  const std::string small = randomBytes(100, 3);
  auto insertOne = [&](std::size_t p) {
    char c = unlike(p ? base[p - 1] : base[p], base[p]);
    return base.substr(0, p) + c + base.substr(p);
  };
  // OLD with the byte at p unlike its neighbours, and OLD without it.
  auto deletable = [&](std::size_t p) {
    std::string b = base;
    b[p] = unlike(p ? b[p - 1] : b[p + 1], b[p + 1]);
    return b;
  };
  auto cut = [](const std::string& s, std::size_t p, std::size_t n) {
    return s.substr(0, p) + s.substr(p + n);
  };
  auto put = [](const std::string& s, std::size_t p, const std::string& t) {
    return s.substr(0, p) + t + s.substr(p);
  };
  auto header = [](std::size_t p, int m, int n) {
    return "@@ -" + hex8(p) + "h," + std::to_string(m) + " +" + hex8(p) + "h," +
           std::to_string(n) + " @@";
  };
  std::string pattern;
  while (pattern.size() < 2048) pattern += "0123456789abcdef";
  std::string moved = put(cut(base, 500, 300), 2200, base.substr(500, 300));
  return {
      {"InsertOneAtStart", base, insertOne(0), Form::hunks, header(0, 0, 1)},
      {"InsertOneInMiddle", base, insertOne(1500), Form::hunks,
       header(1500, 0, 1)},
      {"InsertOneBeforeLast", base, insertOne(2999), Form::hunks,
       header(2999, 0, 1)},
      {"AppendOne", base, base + "Z", Form::offsets, ""},
      {"DeleteOneAtStart", deletable(0), cut(deletable(0), 0, 1), Form::hunks,
       header(0, 1, 0)},
      {"DeleteOneInMiddle", deletable(1500), cut(deletable(1500), 1500, 1),
       Form::hunks, header(1500, 1, 0)},
      {"DeleteOneBeforeLast", deletable(2998), cut(deletable(2998), 2998, 1),
       Form::hunks, header(2998, 1, 0)},
      {"DropLast", base, base.substr(0, 2999), Form::offsets, ""},
      {"InsertBlockAtStart", base, block + base, Form::hunks, ""},
      {"InsertBlockInMiddle", base, put(base, 1400, block), Form::hunks, ""},
      {"AppendBlock", base, base + block, Form::offsets, ""},
      {"DeleteBlockAtStart", base, base.substr(300), Form::hunks, ""},
      {"DeleteBlockInMiddle", base, cut(base, 1400, 300), Form::hunks, ""},
      {"DeleteBlockAtEnd", base, base.substr(0, 2700), Form::offsets, ""},
      {"ReplaceByLongerAtStart", base, block + base.substr(100), Form::hunks,
       ""},
      {"ReplaceByShorterInMiddle", base,
       base.substr(0, 1000) + small + base.substr(1300), Form::hunks, ""},
      {"ReplaceByLongerInMiddle", base,
       base.substr(0, 1000) + block + base.substr(1100), Form::hunks, ""},
      {"ReplaceByOneInMiddle", base,
       base.substr(0, 1000) + "Q" + base.substr(1300), Form::hunks, ""},
      {"ReplaceAtEnd", base, base.substr(0, 2700) + small, Form::either, ""},
      {"MovedBlock", base, moved, Form::either, ""},
      {"DuplicatedBlock", base, put(base, 2000, base.substr(500, 300)),
       Form::hunks, ""},
      {"PatternWithInsertion", pattern, put(pattern, 1000, "XYZ"), Form::hunks,
       ""},
      // One more period reads as well as the same bytes added at the end.
      {"PatternWithOneMorePeriod", pattern,
       put(pattern, 1000, "0123456789abcdef"), Form::either, ""},
      {"OldEmpty", "", base, Form::either, ""},
      {"NewEmpty", base, "", Form::either, ""},
  };
}

// Every line of a diff read as the format says: size lines, hunk headers in
// order with equal stretches between them that make NEW's size of OLD's,
// and each -, + and context line as tavlorn -w W prints that line of its
// own file. Returns the hunk headers.
std::vector<std::string> checkLines(
    const std::string& out, int width, std::size_t oldSize, std::size_t newSize,
    const std::map<std::string, std::string>& oldLines,
    const std::map<std::string, std::string>& newLines,
    const std::string& label) {
  static const std::regex headerForm(
      "@@ -([0-9A-F]{8})h,([0-9]+) \\+([0-9A-F]{8})h,([0-9]+) @@");
  std::vector<std::string> lines = linesOf(out);
  std::vector<std::string> headers;
  unsigned long long oldEnd = 0, newEnd = 0, removed = 0, added = 0;
  bool sized = false, summed = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string where = label + " line " + std::to_string(i + 1) + ": " + line;
    if (i == 0) {
      EXPECT_EQ(line, "# tavlorn-diff old.bin new.bin") << where;
      continue;
    }
    if (i + 1 == lines.size() && line.compare(0, 2, "# ") == 0) {
      // The summary: the hunks as their headers count them, or the lines
      // changed at equal offsets.
      std::size_t n = headers.size();
      if (n == 0) {
        EXPECT_TRUE(std::regex_match(
            line, std::regex("# [0-9,]+ lines? changed: [0-9,]+ bytes? "
                             "replaced(, [0-9,]+ (added|removed))?")))
            << where;
        summed = true;
        continue;
      }
      EXPECT_EQ(line,
                "# " + grouped(n) + (n == 1 ? " hunk: " : " hunks: ") +
                    grouped(removed) +
                    (removed == 1 ? " byte removed, " : " bytes removed, ") +
                    grouped(added) + " added")
          << where;
      summed = true;
      continue;
    }
    if (line == "-size " + std::to_string(oldSize) ||
        line == "+size " + std::to_string(newSize)) {
      sized = true;
      EXPECT_TRUE(headers.empty()) << where;
      continue;
    }
    std::smatch m;
    if (std::regex_match(line, m, headerForm)) {
      unsigned long long a = std::stoull(m[1].str(), nullptr, 16),
                         am = std::stoull(m[2].str()),
                         b = std::stoull(m[3].str(), nullptr, 16),
                         bn = std::stoull(m[4].str());
      if (!headers.empty()) {
        EXPECT_GT(a, oldEnd) << where << " (hunks touch or overlap)";
      }
      EXPECT_GE(a, oldEnd) << where;
      EXPECT_EQ(a - oldEnd, b - newEnd) << where << " (unequal stretch)";
      oldEnd = a + am;
      newEnd = b + bn;
      removed += am;
      added += bn;
      headers.push_back(line);
      continue;
    }
    if (line.empty()) {
      ADD_FAILURE() << where << " (an empty line)";
      continue;
    }
    const auto& file = line[0] == '+' ? newLines : oldLines;
    EXPECT_TRUE(line[0] == '+' || line[0] == '-' || line[0] == ' ') << where;
    auto found = file.find(line.substr(1, 8));
    if (found == file.end()) {
      ADD_FAILURE() << where << " (no such line)";
      continue;
    }
    EXPECT_EQ(line.substr(1), found->second) << where;
  }
  if (!headers.empty()) {
    EXPECT_TRUE(sized) << label;
    EXPECT_TRUE(summed) << label << " (no summary)";
    EXPECT_EQ(oldSize - oldEnd, newSize - newEnd) << label << " (the tail)";
  }
  (void)width;
  return headers;
}

// The guarantee over shifted pairs, widths and contexts.
TEST_F(DiffHunks, PatchRebuildsEachSideOfShiftedPairs) {
  struct Run {
    int width, context;
  };
  const Run runs[] = {{7, 2}, {1, 0}, {16, 0}, {100, 0},
                      {7, 0}, {1, 2}, {16, 2}, {100, 2}};
  // Under valgrind or Wine each run costs a second: one width and context
  // there, every one natively.
  std::size_t taken =
      underEmulator() || underWrapper() ? 1 : sizeof runs / sizeof runs[0];
  for (const Pair& p : shiftedPairs()) {
    for (std::size_t i = 0; i < taken; ++i) {
      const Run& r = runs[i];
      std::string label = p.name + " -w" + std::to_string(r.width) + " -C" +
                          std::to_string(r.context);
      writeFile(path("old.bin"), p.before);
      writeFile(path("new.bin"), p.after);
      RunResult d =
          diff({"-w" + std::to_string(r.width),
                "-C" + std::to_string(r.context), "old.bin", "new.bin"});
      ASSERT_EQ(d.exitCode, 1) << label << d.err;
      std::vector<std::string> headers = checkLines(
          d.out, r.width, p.before.size(), p.after.size(),
          dumpLines("old.bin", r.width), dumpLines("new.bin", r.width), label);
      if (p.form == Form::hunks) {
        EXPECT_FALSE(headers.empty()) << label;
      } else if (p.form == Form::offsets) {
        EXPECT_TRUE(headers.empty()) << label;
      }
      if (!p.header.empty() && r.context == 0) {
        EXPECT_EQ(headers, std::vector<std::string>{p.header}) << label;
      }

      writeFile(path("f.bin"), p.before);
      RunResult forward = apply({"f.bin"}, d.out);
      EXPECT_EQ(forward.exitCode, 0) << label << forward.err;
      EXPECT_TRUE(readFile(path("f.bin")) == p.after) << label;
      writeFile(path("f.bin"), p.after);
      RunResult back = apply({"-R", "f.bin"}, d.out);
      EXPECT_EQ(back.exitCode, 0) << label << back.err;
      EXPECT_TRUE(readFile(path("f.bin")) == p.before) << label;

      EXPECT_EQ(apply({"--check", "new.bin"}, d.out).exitCode, 0) << label;
      EXPECT_EQ(apply({"--check", "old.bin"}, d.out).exitCode, 1) << label;

      // OLD with the first byte of a - line changed.
      std::size_t minus = d.out.find("\n-0");
      if (minus == std::string::npos) continue;
      std::size_t at = std::stoul(d.out.substr(minus + 2, 8), nullptr, 16);
      std::string altered = p.before;
      altered[at] = static_cast<char>(altered[at] ^ 0x01);
      writeFile(path("f.bin"), altered);
      ageFile("f.bin");
      RunResult refused = apply({"f.bin"}, d.out);
      expectRefused("f.bin", altered, refused, 1, "", label + " altered");
    }
  }
}

// Seeded random pairs: random bytes, or bytes of a small alphabet so that
// content repeats, with a few random edits, at a random width and context.
// tavlorn-patch makes NEW of OLD with the diff, and OLD of NEW with -R.
TEST_F(DiffHunks, RandomEditsRoundTrip) {
  // Under valgrind or Wine each pair costs seconds: a few there.
  const unsigned pairs = underEmulator() || underWrapper() ? 5 : 40;
  for (unsigned seed = 0; seed < pairs; ++seed) {
    std::mt19937 gen(1000 + seed);
    auto below = [&gen](std::size_t n) {
      return static_cast<std::size_t>(gen() % n);
    };
    bool alphabet = seed % 3 == 0;
    auto byte = [&] {
      return static_cast<char>(alphabet ? 'a' + below(3) : gen() & 0xFF);
    };
    std::string before(below(20 * 1024 + 1), '\0');
    for (char& c : before) c = byte();
    std::string after = before;
    std::size_t edits = 1 + below(8);
    for (std::size_t e = 0; e < edits; ++e) {
      std::size_t place = below(after.size() + 1);
      std::size_t count = 1 + below(100);
      std::string bytes(count, '\0');
      for (char& c : bytes) c = byte();
      switch (below(3)) {
        case 0:
          after.insert(place, bytes);
          break;
        case 1:
          after.erase(place, count);
          break;
        default:
          after.replace(place, count, bytes);
          break;
      }
    }
    std::size_t width = 1 + below(100), context = below(4);
    std::string label =
        "seed " + std::to_string(seed) + " -w" + std::to_string(width) + " -C" +
        std::to_string(context) + " sizes " + std::to_string(before.size()) +
        " " + std::to_string(after.size());
    writeFile(path("old.bin"), before);
    writeFile(path("new.bin"), after);
    RunResult d = diff({"-w" + std::to_string(width),
                        "-C" + std::to_string(context), "old.bin", "new.bin"});
    ASSERT_EQ(d.exitCode, before == after ? 0 : 1) << label << d.err;
    if (before == after) continue;
    // Each line of each file shows once: hunks closer than a line are one.
    std::map<std::string, int> shown;
    for (const std::string& line : linesOf(d.out)) {
      if (line.empty() || line.find("h: ") == std::string::npos) continue;
      char side = line[0] == '+' ? '+' : '-';
      EXPECT_EQ(++shown[side + line.substr(1, line.find('h'))], 1)
          << label << " " << line;
    }
    writeFile(path("f.bin"), before);
    RunResult forward = apply({"f.bin"}, d.out);
    EXPECT_EQ(forward.exitCode, 0) << label << forward.err;
    EXPECT_TRUE(readFile(path("f.bin")) == after) << label;
    writeFile(path("f.bin"), after);
    RunResult back = apply({"-R", "f.bin"}, d.out);
    EXPECT_EQ(back.exitCode, 0) << label << back.err;
    EXPECT_TRUE(readFile(path("f.bin")) == before) << label;
  }
}

// One small edit in 64 KiB of random bytes says itself in a small diff: one
// hunk for a shift; none for a byte replaced in place, nor for a growth or
// a cut at the end, which stay in the equal-offset form: a - and a + line,
// or the one line that only NEW has.
TEST_F(DiffHunks, SingleEditsStaySmall) {
  const std::string base = randomBytes(64 * 1024, 7);
  const std::size_t middle = base.size() / 2, last = base.size() - 1;
  auto insert = [&](std::size_t p, std::size_t n) {
    std::string bytes(n, unlike(p ? base[p - 1] : base[p], base[p]));
    return base.substr(0, p) + bytes + base.substr(p);
  };
  auto erase = [&](std::size_t p) {
    return base.substr(0, p) + base.substr(p + 1);
  };
  auto replace = [&](std::size_t p) {
    std::string bytes = base;
    bytes[p] = static_cast<char>(bytes[p] ^ 0x5A);
    return bytes;
  };
  struct Case {
    std::string name;
    std::string after;
    std::size_t headers;
    std::size_t changed;  // - and + lines in the equal-offset form
  };
  const Case cases[] = {
      {"insert at the start", insert(0, 1), 1, 0},
      {"insert in the middle", insert(middle, 1), 1, 0},
      {"insert at the end", insert(base.size(), 1), 0, 1},
      {"64 bytes inserted in the middle", insert(middle, 64), 1, 0},
      {"delete at the start", erase(0), 1, 0},
      {"delete in the middle", erase(middle), 1, 0},
      {"delete at the end", erase(last), 0, 2},
      {"replace at the start", replace(0), 0, 2},
      {"replace in the middle", replace(middle), 0, 2},
      {"replace at the end", replace(last), 0, 2},
  };
  writeFile(path("old.bin"), base);
  for (const Case& c : cases) {
    writeFile(path("new.bin"), c.after);
    RunResult d = diff({"old.bin", "new.bin"});
    ASSERT_EQ(d.exitCode, 1) << c.name << d.err;
    EXPECT_LT(d.out.size(), 2048u) << c.name << "\n" << d.out;
    std::size_t headers = 0, changed = 0;
    for (const std::string& line : linesOf(d.out)) {
      if (line.compare(0, 2, "@@") == 0) ++headers;
      if (line.compare(0, 2, "-0") == 0 || line.compare(0, 2, "+0") == 0)
        ++changed;
      EXPECT_NE(line.compare(0, 1, " "), 0) << c.name << ": context without -C";
    }
    EXPECT_EQ(headers, c.headers) << c.name << "\n" << d.out;
    if (c.headers == 0) {
      EXPECT_EQ(changed, c.changed) << c.name << "\n" << d.out;
    }
  }
}

// Small edits stay small diffs in content that repeats, and a moved block
// costs its lines twice: at most 2 KiB of diff per edit of 1 to 64 bytes
// (or per insertion of 161 bytes, past the reach of the exact alignment),
// twice a moved block's lines plus 2 KiB. Each diff makes NEW of OLD and,
// with -R, OLD of NEW.
TEST_F(DiffHunks, SmallInRepeatingContentAndRoundTrips) {
  const std::size_t size = 256 * 1024, block = 17000;
  const std::string beef = repeated("\xDE\xAD\xBE\xEF", size);
  const std::string record = randomBytes(4096, 61);
  const std::string records = repeated(record, size);
  const std::string random = randomBytes(size, 62);
  const std::string r161 = randomBytes(161, 63), r500 = randomBytes(500, 64);
  // Period 2, a byte inserted, deleted or replaced in turn every 33 to 99.
  const std::string two = repeated(std::string("\x00\xFF", 2), 64 * 1024);
  std::string twoEdited;
  std::size_t twoEdits = 0;
  std::mt19937 gen(65);
  for (std::size_t at = 0; at < two.size(); ++twoEdits) {
    std::size_t step = 33 + gen() % 67;
    twoEdited += two.substr(at, step);
    at += step;
    if (twoEdits % 3 != 1) twoEdited += '\x17';
    if (twoEdits % 3 != 0) ++at;
  }
  struct Case {
    std::string name, before, after;
    std::size_t edits;      // small edits, 2 KiB each
    std::size_t bothSides;  // bytes shown on both sides, at most
  };
  const Case cases[] = {
      {"period 4, 161 inserted", beef,
       beef.substr(0, 40000) + r161 + beef.substr(40000), 1, 0},
      {"period 4, 161 inserted twice", beef,
       beef.substr(0, 40000) + r161 + beef.substr(40000, 160000) + r161 +
           beef.substr(200000),
       2, 0},
      {"records, 500 inserted in two", records,
       records.substr(0, 10 * 4096 + 2000) + r500 +
           records.substr(10 * 4096 + 2000, 40 * 4096) + r500 +
           records.substr(50 * 4096 + 2000),
       2, 1000},
      {"period 2, an edit every 33 to 99 bytes", two, twoEdited, twoEdits, 0},
      {"block moved back", random,
       random.substr(0, 20000) + random.substr(200000, block) +
           random.substr(20000, 180000) + random.substr(200000 + block),
       0, 2 * block},
  };
  for (const Case& c : cases) {
    writeFile(path("old.bin"), c.before);
    writeFile(path("new.bin"), c.after);
    RunResult d = diff({"old.bin", "new.bin"});
    ASSERT_EQ(d.exitCode, 1) << c.name << d.err;
    std::size_t longest = 0;
    for (const std::string& line : linesOf(d.out))
      longest = std::max(longest, line.size() + 2);
    std::size_t bound =
        2048 * c.edits + (c.bothSides / 16 + 4) * longest + 2048;
    EXPECT_LE(d.out.size(), bound) << c.name;
    writeFile(path("f.bin"), c.before);
    RunResult forward = apply({"f.bin"}, d.out);
    EXPECT_EQ(forward.exitCode, 0) << c.name << forward.err;
    EXPECT_TRUE(readFile(path("f.bin")) == c.after) << c.name;
    RunResult back = apply({"-R", "f.bin"}, d.out);
    EXPECT_EQ(back.exitCode, 0) << c.name << back.err;
    EXPECT_TRUE(readFile(path("f.bin")) == c.before) << c.name;
  }
}

// Two edits whose lines meet are one hunk: no line is shown for two hunks.
TEST_F(DiffHunks, EditsOnOneLineAreOneHunk) {
  const std::string base = randomBytes(4096, 11);
  // A byte inserted at 1000 and another 50 bytes on: apart for the
  // alignment, on one line of 100 bytes.
  std::string after = base.substr(0, 1000) + "\x7F" + base.substr(1000, 50) +
                      "\x7F" + base.substr(1050);
  writeFile(path("old.bin"), base);
  writeFile(path("new.bin"), after);
  RunResult d = diff({"-w100", "old.bin", "new.bin"});
  ASSERT_EQ(d.exitCode, 1) << d.err;
  std::vector<std::string> lines = linesOf(d.out);
  std::size_t headers = 0;
  for (const std::string& line : lines)
    if (line.compare(0, 2, "@@") == 0) ++headers;
  EXPECT_EQ(headers, 1u) << d.out;
  std::vector<std::string> sorted = lines;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
      << d.out;
  writeFile(path("f.bin"), base);
  writeFile(path("d.txt"), d.out);
  EXPECT_EQ(patch({"f.bin", "d.txt"}).exitCode, 0);
  EXPECT_EQ(readFile(path("f.bin")), after);
}

// The example of the format, whole; with colour, the hunk header in cyan
// and the changed bytes in reverse video.
TEST_F(DiffHunks, OneInsertedByteExactly) {
  writeFile(path("old.bin"), "0123456789ABCDEF");
  writeFile(path("new.bin"), "01234x56789ABCDEF");
  RunResult plain = diff({"-w8", "old.bin", "new.bin"});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(plain.out,
            withLineEnds("# tavlorn-diff old.bin new.bin\n"
                         "-size 16\n"
                         "+size 17\n"
                         "@@ -00000005h,0 +00000005h,1 @@\n"
                         "-00000000h: 30 31 32 33 34 35 36 37 01234567\n"
                         "+00000000h: 30 31 32 33 34 78 35 36 01234x56\n"
                         "# 1 hunk: 0 bytes removed, 1 added\n"));
  RunResult color = diff({"-w8", "--color=always", "old.bin", "new.bin"});
  EXPECT_EQ(color.exitCode, 1);
  EXPECT_EQ(color.out,
            withLineEnds("# tavlorn-diff old.bin new.bin\n"
                         "-size 16\n"
                         "+size 17\n"
                         "\x1b[36m@@ -00000005h,0 +00000005h,1 @@\x1b[0m\n"
                         "\x1b[31m-00000000h: 30 31 32 33 34 35 36 37 "
                         "01234567\x1b[0m\n"
                         "\x1b[32m+00000000h: 30 31 32 33 34 \x1b[7m78\x1b[27m"
                         " 35 36 01234\x1b[7mx\x1b[27m56\x1b[0m\n"
                         "# 1 hunk: 0 bytes removed, 1 added\n"));
}

// Where a hunk's sides are as long, colour marks only the bytes that
// differ between them, not those the hunk takes along.
TEST_F(DiffHunks, ColourMarksOnlyTheBytesThatDifferInALikeHunk) {
  const std::string period =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string before = (period + period + period).substr(0, 160);
  std::string after = before;
  after[120] = after[124] = '#';
  after.insert(2, "!");
  writeFile(path("old.bin"), before);
  writeFile(path("new.bin"), after);
  RunResult color = diff({"-w8", "--color=always", "old.bin", "new.bin"});
  EXPECT_EQ(color.exitCode, 1) << color.err;
  const std::string like =
      "\x1b[36m@@ -00000078h,5 +00000079h,5 @@\x1b[0m\n"
      "\x1b[31m-00000078h: \x1b[7m36\x1b[27m 37 38 39 \x1b[7m41\x1b[27m 42 43 "
      "44 \x1b[7m6\x1b[27m789\x1b[7mA\x1b[27mBCD\x1b[0m\n"
      "\x1b[32m+00000078h: 35 \x1b[7m23\x1b[27m 37 38 39 \x1b[7m23\x1b[27m 42 "
      "43 5\x1b[7m#\x1b[27m789\x1b[7m#\x1b[27mBC\x1b[0m\n"
      "# 2 hunks: 5 bytes removed, 6 added\n";
  const std::string out = color.out;
  ASSERT_GE(out.size(), withLineEnds(like).size());
  EXPECT_EQ(out.substr(out.size() - withLineEnds(like).size()),
            withLineEnds(like));
}

// A deletion with one line of context on each side; the deleted byte is
// marked on the - line, and NEW's line at the offset stands for it.
TEST_F(DiffHunks, OneDeletedByteWithContextExactly) {
  writeFile(path("old.bin"), "abcdefghijklmnopqrstuvwxyz012345");
  writeFile(path("new.bin"), "abcdefghijkmnopqrstuvwxyz012345");
  RunResult plain = diff({"-w8", "-C1", "old.bin", "new.bin"});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_EQ(plain.out,
            withLineEnds("# tavlorn-diff old.bin new.bin\n"
                         "-size 32\n"
                         "+size 31\n"
                         "@@ -0000000Bh,1 +0000000Bh,0 @@\n"
                         " 00000000h: 61 62 63 64 65 66 67 68 abcdefgh\n"
                         "-00000008h: 69 6A 6B 6C 6D 6E 6F 70 ijklmnop\n"
                         "+00000008h: 69 6A 6B 6D 6E 6F 70 71 ijkmnopq\n"
                         " 00000010h: 71 72 73 74 75 76 77 78 qrstuvwx\n"
                         "# 1 hunk: 1 byte removed, 0 added\n"));
  RunResult color =
      diff({"-w8", "-C1", "--color=always", "old.bin", "new.bin"});
  EXPECT_EQ(color.out,
            withLineEnds("# tavlorn-diff old.bin new.bin\n"
                         "-size 32\n"
                         "+size 31\n"
                         "\x1b[36m@@ -0000000Bh,1 +0000000Bh,0 @@\x1b[0m\n"
                         " 00000000h: 61 62 63 64 65 66 67 68 abcdefgh\n"
                         "\x1b[31m-00000008h: 69 6A 6B \x1b[7m6C\x1b[27m 6D "
                         "6E 6F 70 ijk\x1b[7ml\x1b[27mmnop\x1b[0m\n"
                         "\x1b[32m+00000008h: 69 6A 6B 6D 6E 6F 70 71 "
                         "ijkmnopq\x1b[0m\n"
                         " 00000010h: 71 72 73 74 75 76 77 78 qrstuvwx\n"
                         "# 1 hunk: 1 byte removed, 0 added\n"));
}

// The shape of a diff: its size and hunk lines, and of each dump line
// only its side and offset.
std::string shapeOf(const std::string& diffText) {
  std::string shape;
  std::size_t at = 0;
  while (at < diffText.size()) {
    std::size_t end = diffText.find('\n', at);
    if (end == std::string::npos) end = diffText.size();
    std::string line = diffText.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("@@", 0) == 0 || line.rfind("-size", 0) == 0 ||
        line.rfind("+size", 0) == 0) {
      shape += line + "\n";
    } else if ((line[0] == '-' || line[0] == '+' || line[0] == ' ') &&
               line.find("h: ") != std::string::npos) {
      shape += line.substr(0, line.find("h: ") + 1) + "\n";
    }
  }
  return shape;
}

// The rules that choose the diff's form and the lines a hunk shows, each on
// a pair made for it: a run of 64 changed lines at equal offsets asks
// where content moved; one hunk that moves content makes the whole diff
// hunks, though the last keeps its offsets; a hunk shows the lines its
// bytes are on, no more, and an empty side at its file's end the file's
// last line.
TEST_F(DiffHunks, FormAndTheLinesAHunkShows) {
  const std::string a = randomBytes(4000, 21);
  std::string lastInPlace =
      a.substr(0, 10) + "i" + a.substr(10, 1990) + a.substr(2001);
  lastInPlace[3500] = unlike(a[3500], a[3500]);
  struct Case {
    const char* name;
    std::string before, after, shape;
  };
  const Case cases[] = {
      // Of one size: only the run of changed lines tells.
      {"a shift under exactly 64 changed lines", a.substr(0, 1040),
       "X" + a.substr(0, 1023) + a.substr(1024, 16),
       "-size 1040\n+size 1040\n@@ -00000000h,0 +00000000h,1 @@\n"
       "-00000000h\n+00000000h\n@@ -000003FFh,1 +00000400h,0 @@\n"
       "-000003F0h\n+00000400h\n"},
      {"the last hunk in place, the first moved", a, lastInPlace,
       "-size 4000\n+size 4000\n@@ -0000000Ah,0 +0000000Ah,1 @@\n"
       "-00000000h\n+00000000h\n@@ -000007D0h,1 +000007D1h,0 @@\n"
       "-000007D0h\n+000007D0h\n@@ -00000DACh,1 +00000DACh,1 @@\n"
       "-00000DA0h\n+00000DA0h\n"},
      {"16 put in at a line's start", a.substr(0, 64),
       a.substr(0, 32) + a.substr(1000, 16) + a.substr(32, 32),
       "-size 64\n+size 80\n@@ -00000020h,0 +00000020h,16 @@\n"
       "-00000020h\n+00000020h\n"},
      {"NEW cut at a line's start after a shift", a.substr(0, 200),
       a.substr(0, 8) + a.substr(1000, 3) + a.substr(8, 181),
       "-size 200\n+size 192\n@@ -00000008h,0 +00000008h,3 @@\n"
       "-00000000h\n+00000000h\n@@ -000000BDh,11 +000000C0h,0 @@\n"
       "-000000B0h\n-000000C0h\n+000000B0h\n"},
  };
  for (const Case& c : cases) {
    writeFile(path("old.bin"), c.before);
    writeFile(path("new.bin"), c.after);
    RunResult d = diff({"old.bin", "new.bin"});
    EXPECT_EQ(d.exitCode, 1) << c.name << ": " << d.err;
    EXPECT_EQ(shapeOf(d.out), c.shape) << c.name;
    writeFile(path("f.bin"), c.before);
    RunResult applied = apply({"f.bin"}, d.out);
    EXPECT_EQ(applied.exitCode, 0) << c.name << ": " << applied.err;
    EXPECT_EQ(readFile(path("f.bin")) == c.after, true) << c.name;
  }
}

// Nothing moved: the equal-offset form as before, without hunks.
TEST_F(DiffHunks, NothingMovedKeepsTheEqualOffsetForm) {
  struct Case {
    const char* name;
    std::string before, after, out;
  };
  const Case cases[] = {
      {"InPlace", "0123456789ABCDEF", "0123x56789ABCDEF",
       "# tavlorn-diff old.bin new.bin\n"
       "-00000000h: 30 31 32 33 34 35 36 37 01234567\n"
       "+00000000h: 30 31 32 33 78 35 36 37 0123x567\n"
       "# 1 line changed: 1 byte replaced\n"},
      {"Grown", "0123456789ABCDEF", "0123456789ABCDEFGH",
       "# tavlorn-diff old.bin new.bin\n"
       "-size 16\n"
       "+size 18\n"
       "+00000010h: 47 48                   GH\n"
       "# 1 line changed: 0 bytes replaced, 2 added\n"},
      {"Truncated", "0123456789ABCDEF", "0123456789AB",
       "# tavlorn-diff old.bin new.bin\n"
       "-size 16\n"
       "+size 12\n"
       "-00000008h: 38 39 41 42 43 44 45 46 89ABCDEF\n"
       "+00000008h: 38 39 41 42             89AB\n"
       "# 1 line changed: 0 bytes replaced, 4 removed\n"},
  };
  for (const Case& c : cases) {
    writeFile(path("old.bin"), c.before);
    writeFile(path("new.bin"), c.after);
    RunResult d = diff({"-w8", "old.bin", "new.bin"});
    EXPECT_EQ(d.exitCode, 1) << c.name;
    EXPECT_EQ(d.out, withLineEnds(c.out)) << c.name;
  }
}

// A diff edited so that its lines no longer show what its hunk removes, or
// where: each refused, naming the hunk, and FILE left as it was. Applied as
// made, the same diff gives NEW.
TEST_F(PatchHunks, HunksMustShowWhatTheyRemove) {
  const std::string old = randomBytes(4096, 21);
  writeFile(path("old.bin"), old);
  writeFile(path("new.bin"), old.substr(0, 0x400) + old.substr(0x464));
  RunResult made = diff({"old.bin", "new.bin"});
  ASSERT_EQ(made.exitCode, 1);
  // Edited as text, without the Windows build's carriage returns.
  std::string text = made.out;
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  const std::string header = "@@ -00000400h,100 +00000400h,0 @@\n";
  const std::size_t at = text.find(header);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string head = text.substr(0, at);
  const std::string body = text.substr(at + header.size());
  std::string middleGone = body;
  const std::size_t third = middleGone.find("-00000420h");
  ASSERT_NE(third, std::string::npos);
  middleGone.erase(third, middleGone.find('\n', third) + 1 - third);
  const std::string unshown =
      ": hunk's lines do not show every byte it replaces, or the line where "
      "it inserts, on both sides\n";
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"moved back by one",
       head + "@@ -000003FFh,100 +000003FFh,0 @@\n" + body},
      {"a line of the middle gone", head + header + middleGone},
      {"no lines", head + header},
  };
  for (const Row& r : rows) {
    writeFile(path("f.bin"), old);
    ageFile("f.bin");
    RunResult run = apply({"f.bin"}, r.text);
    expectRefused("f.bin", old, run, 2, "tavlorn-patch: d.txt:4" + unshown,
                  r.name);
  }
  writeFile(path("f.bin"), old);
  RunResult whole = apply({"f.bin"}, text);
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_EQ(readFile(path("f.bin")), readFile(path("new.bin")));
}

// Hand-written diffs that no diff of the two files could be: each refused
// before FILE changes, with the line it stops at.
TEST_F(PatchHunks, HostileDiffsAreRefused) {
  const std::string old = "0123456789ABCDEF";
  const std::string sizes = "-size 16\n+size 17\n";
  const std::string minus = "-00000000h: 30 31 32 33 34 35 36 37 01234567\n";
  const std::string plus = "+00000000h: 30 31 32 33 34 78 35 36 01234x56\n";
  const std::string hunk = "@@ -00000005h,0 +00000005h,1 @@\n";
  const std::string second =
      "@@ -0000000Ah,0 +0000000Bh,1 @@\n"
      "-00000008h: 38 39 41 42 43 44 45 46 89ABCDEF\n"
      "+00000008h: 37 38 39 7A 41 42 43 44 789zABCD\n"
      "+00000010h: 45 46 EF\n";
  const std::string notHunk =
      ": not a hunk header (@@ -OFFSETh,N +OFFSETh,N @@)\n";
  const std::string pastTheEnd =
      ": hunk header reaches past 2^64 - 1, the last offset a file can have\n";
  const std::string unshown =
      "hunk's lines do not show every byte it replaces, or the line where it "
      "inserts, on both sides\n";
  struct Case {
    const char* name;
    std::string text;
    int code;
    std::string err;  // after "tavlorn-patch: d.txt:"
  };
  const Case cases[] = {
      {"NoLength", sizes + "@@ -00000005h,0 +00000005h @@\n", 2,
       "3:1" + notHunk},
      {"NoClosingMarks", sizes + "@@ -5h,0 +5h,1\n", 2, "3:1" + notHunk},
      {"NoHexMark", sizes + "@@ -5,0 +5,1 @@\n", 2, "3:1" + notHunk},
      {"OutOfOrder",
       "-size 16\n+size 16\n" + hunk + minus + plus +
           "@@ -00000002h,1 +00000002h,0 @@\n",
       2,
       "6: hunk starts before the hunk before it ends\n"
       "tavlorn-patch: d.txt:6: " +
           unshown},
      {"Overlapping",
       "-size 16\n+size 12\n@@ -00000002h,3 +00000002h,0 @@\n"
       "@@ -00000004h,1 +00000001h,0 @@\n",
       2,
       "3: " + unshown +
           "tavlorn-patch: d.txt:4: hunk starts before the hunk before it "
           "ends\ntavlorn-patch: d.txt:4: " +
           unshown},
      {"UnequalStretch",
       "-size 16\n+size 18\n@@ -00000001h,0 +00000001h,1 @@\n"
       "-00000000h: 30 31 32 33 34 35 36 37 01234567\n"
       "+00000000h: 30 79 31 32 33 34 35 36 0y123456\n" +
           hunk + minus + plus,
       2,
       "6: hunk does not follow the one before it: the bytes between them "
       "are not equally many on both sides\n"},
      {"NewBytesMissing", sizes + hunk + minus, 2,
       "3: hunk's lines do not hold all the bytes it writes\n"},
      {"NewBytesTwice", sizes + hunk + minus + plus + plus, 2,
       "6: line writes bytes of its hunk out of order, or twice\n"},
      {"NewBytesOutOfOrder",
       "-size 16\n+size 18\n@@ -00000007h,0 +00000007h,2 @@\n" + minus +
           "+00000008h: 79 37 38 39 41 42 43 44 y789ABCD\n"
           "+00000000h: 30 31 32 33 34 35 36 78 0123456x\n",
       2,
       "5: line writes bytes of its hunk out of order, or twice\n"
       "tavlorn-patch: d.txt:3: hunk's lines do not hold all the bytes it "
       "writes\n"},
      {"ContextInSpan",
       "-size 16\n+size 16\n@@ -00000005h,1 +00000005h,1 @@\n"
       " 00000000h: 30 31 32 33 34 35 36 37 01234567\n"
       "+00000000h: 30 31 32 33 34 78 36 37 01234x67\n",
       2,
       "4: context line holds bytes that its hunk changes\n"
       "tavlorn-patch: d.txt:3: " +
           unshown},
      {"PlainLine",
       sizes + hunk + minus + plus +
           "00000008h: 38 39 41 42 43 44 45 46 89ABCDEF\n",
       2, "6: plain dump line in a diff of hunks\n"},
      {"LineBeforeFirstHunk", sizes + minus + hunk + minus + plus, 2,
       "3: dump line outside the hunks of a diff of hunks\n"},
      {"SizeNotMade", "-size 16\n+size 20\n" + hunk + minus + plus, 2,
       "2: the hunks make another size than this line sets\n"},
      {"PastTheEnd",
       "-size 16\n+size 17\n@@ -00000020h,0 +00000020h,1 @@\n"
       "-00000018h: 38 39 41 42 43 44 45 46 89ABCDEF\n"
       "+00000020h: 78 x\n",
       1, "3: f.bin ends before this hunk\n"},
      // Offsets and lengths near 2^64: no sum may wrap, and the message
      // says what is wrong.
      {"EndPastTwoTo64", "@@ -FFFFFFFFFFFFFFFFh,5 +FFFFFFFFFFFFFFFEh,1 @@\n", 2,
       "1:1" + pastTheEnd},
      {"OffsetOver16Digits", "@@ -10000000000000000h,0 +00000000h,1 @@\n", 2,
       "1:1" + pastTheEnd},
      {"LengthOver64Bits",
       "@@ -00000000h,18446744073709551616 +00000000h,1 @@\n", 2,
       "1:1" + pastTheEnd},
      {"LongestLength", "@@ -00000000h,18446744073709551615 +00000000h,0 @@\n",
       2, "1: f.bin ends before this hunk\ntavlorn-patch: d.txt:1: " + unshown},
      {"HighOffsetLine",
       "@@ -FFFFFFFFFFFFFFFEh,1 +FFFFFFFFFFFFFFFEh,1 @@\n"
       "-FFFFFFFFFFFFFFFEh: 79 y\n"
       "+FFFFFFFFFFFFFFFEh: 78 x\n",
       1, "1: f.bin ends before this hunk\n"},
  };
  for (const Case& c : cases) {
    writeFile(path("f.bin"), old);
    ageFile("f.bin");
    RunResult run = apply({"f.bin"}, c.text);
    expectRefused("f.bin", old, run, c.code, "tavlorn-patch: d.txt:" + c.err,
                  c.name);
  }
  // The two hunks that the rows above take apart apply as they stand.
  writeFile(path("f.bin"), old);
  RunResult good = apply({"f.bin"},
                         "-size 16\n+size 18\n"
                         "@@ -00000001h,0 +00000001h,1 @@\n"
                         "-00000000h: 30 31 32 33 34 35 36 37 "
                         "01234567\n"
                         "+00000000h: 30 79 31 32 33 34 35 36 "
                         "0y123456\n" +
                             second);
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_EQ(readFile(path("f.bin")), "0y123456789zABCDEF");
}

// Offsets are read in either case and with any number of digits.
TEST_F(PatchHunks, OffsetsReadInAnyCaseAndWidth) {
  writeFile(path("f.bin"), "0123456789ABCDEF");
  RunResult run = apply({"f.bin"},
                        "-size 16\n+size 17\n"
                        "@@ -0000000000000000000ah,0 +Ah,1 @@\n"
                        "-00000008h: 38 39 41 42 43 44 45 46 89ABCDEF\n"
                        "+8h: 38 39 78 41 42 43 44 45 89xABCDE\n"
                        "+00000010h: 46                      F\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFile(path("f.bin")), "0123456789xABCDEF");
}

// What the rebuilt FILE keeps of the old one.
class PatchHunksFiles : public Hunks {
 protected:
  void SetUp() override {
    Hunks::SetUp();
    writeFile(path("old.bin"), before_);
    writeFile(path("new.bin"), after_);
    RunResult d = diff({"old.bin", "new.bin"});
    ASSERT_EQ(d.exitCode, 1);
    ASSERT_NE(d.out.find("\n@@ "), std::string::npos);
    writeFile(path("d.txt"), d.out);
  }
  const std::string before_ = randomBytes(2000, 7);
  const std::string after_ =
      before_.substr(0, 900) + "inserted" + before_.substr(900);
};

TEST_F(PatchHunksFiles, PermissionsAreKept) {
  if (underEmulator()) GTEST_SKIP() << "Windows files have no mode bits";
  for (mode_t mode : {mode_t(0640), mode_t(0755), mode_t(0600)}) {
    writeFile(path("f.bin"), before_);
    ASSERT_EQ(chmod(path("f.bin").c_str(), mode), 0);
    RunResult run = patch({"f.bin", "d.txt"});
    EXPECT_EQ(run.exitCode, 0) << mode << run.err;
    EXPECT_EQ(readFile(path("f.bin")), after_) << mode;
    struct stat info;
    ASSERT_EQ(stat(path("f.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
  }
}

// The unchanged stretches of FILE are copied by the kernel, which may move
// fewer bytes a call than asked: each call goes on from where the last one
// ended, and FILE gets NEW whole.
TEST_F(PatchHunksFiles, ShortKernelCopiesGoOnWhereTheyEnded) {
#ifdef TAVLORN_FAILS_SHIM
  if (underEmulator()) GTEST_SKIP() << "the shim works on Linux programs only";
  // Past the first hunk, 200 KiB to copy, 4 KiB a call at most.
  const std::string old = randomBytes(200 << 10, 9);
  const std::string moved = old.substr(0, 900) + "inserted" + old.substr(900);
  writeFile(path("old.bin"), old);
  writeFile(path("new.bin"), moved);
  RunResult d = diff({"old.bin", "new.bin"});
  ASSERT_EQ(d.exitCode, 1) << d.err;
  writeFile(path("s.txt"), d.out);
  writeFile(path("f.bin"), old);
  options_.environment = {std::string("LD_PRELOAD=") + TAVLORN_FAILS_SHIM,
                          "TAVLORN_SHORT_COPY=4096"};
  RunResult run = patch({"f.bin", "s.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFile(path("f.bin")) == moved, true);
#else
  GTEST_SKIP() << "needs the Linux shim";
#endif
}

// Rebuilt by root, FILE keeps its owner and group: the file built anew is
// given them before it takes FILE's name.
TEST_F(PatchHunksFiles, OwnerIsKeptByRoot) {
  if (underEmulator()) GTEST_SKIP() << "Windows files have no POSIX owner";
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  writeFile(path("f.bin"), before_);
  ASSERT_EQ(chown(path("f.bin").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  RunResult run = patch({"f.bin", "d.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFile(path("f.bin")), after_);
  struct stat info;
  ASSERT_EQ(stat(path("f.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, nobody->pw_uid);
  EXPECT_EQ(info.st_gid, nobody->pw_gid);
}

// A symbolic link stays one; the file it leads to gets NEW.
TEST_F(PatchHunksFiles, SymlinkKeepsLeadingToItsTarget) {
  if (underEmulator()) GTEST_SKIP() << "symbolic links are POSIX here";
  ASSERT_EQ(mkdir(path("t").c_str(), 0755), 0);
  writeFile(path("t/target.bin"), before_);
  ASSERT_EQ(symlink("t/target.bin", path("f.bin").c_str()), 0);
  RunResult run = patch({"f.bin", "d.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  struct stat info;
  ASSERT_EQ(lstat(path("f.bin").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(readFile(path("t/target.bin")), after_);
  EXPECT_EQ(stagedFiles(dir_), std::vector<std::string>{});
  EXPECT_EQ(stagedFiles(path("t")), std::vector<std::string>{});
}

// A killed rebuild through a link leaves its staged file beside the target:
// the next run through the link removes it.
TEST_F(PatchHunksFiles, LeftoverBesideTheLinksTargetIsRemoved) {
  if (underEmulator()) GTEST_SKIP() << "symbolic links are POSIX here";
  ASSERT_EQ(mkdir(path("t").c_str(), 0755), 0);
  writeFile(path("t/target.bin"), before_);
  writeFile(path("t/target.bin.tavlorn-patch-0"), "left");
  ASSERT_EQ(symlink("t/target.bin", path("f.bin").c_str()), 0);
  char real[4096];
  ASSERT_NE(realpath(path("t").c_str(), real), nullptr);
  RunResult run = patch({"f.bin", "d.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "tavlorn-patch: f.bin: removed " + std::string(real) +
                         "/target.bin.tavlorn-patch-0, left by an "
                         "interrupted run\n");
  EXPECT_EQ(readFile(path("t/target.bin")), after_);
  EXPECT_EQ(stagedFiles(path("t")), std::vector<std::string>{});
}

TEST_F(PatchHunksFiles, ReadOnlyFileIsRefused) {
  if (underEmulator())
    GTEST_SKIP() << "the emulator keeps its own access rights";
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  writeFile(path("f.bin"), before_);
  ASSERT_EQ(chmod(path("f.bin").c_str(), 0444), 0);
  ageFile("f.bin");
  options_.unprivileged = true;
  RunResult run = patch({"f.bin", "d.txt"});
  expectRefused("f.bin", before_, run, 2,
                "tavlorn-patch: f.bin: cannot be opened to write: Permission "
                "denied\n",
                "read-only");
  // The same for lines written in place, with the system's reason.
  writeFile(path("plain.txt"), "00000000h: 58 X\n");
  RunResult plain = patch({"f.bin", "plain.txt"});
  expectRefused("f.bin", before_, plain, 2,
                "tavlorn-patch: f.bin: cannot be opened to write: Permission "
                "denied\n",
                "read-only, in place");
}

// A folder that refuses new files: the rebuild's staged file and the
// journal of a patch in place are made there, and the message says so.
TEST_F(PatchHunksFiles, FolderThatCannotBeWrittenIsNamed) {
  if (underEmulator())
    GTEST_SKIP() << "the emulator keeps its own access rights";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  writeFile(path("f.bin"), before_);
  ASSERT_EQ(chmod(path("f.bin").c_str(), 0666), 0);
  ageFile("f.bin");
  writeFile(path("plain.txt"), "00000000h: 58 X\n");
  options_.unprivileged = true;
  expectRefused("f.bin", before_, patch({"f.bin", "d.txt"}), 2,
                "tavlorn-patch: f.bin: cannot be built anew beside it, in its "
                "folder; left as it was: Permission denied\n",
                "rebuilt");
  expectRefused("f.bin", before_, patch({"f.bin", "plain.txt"}), 2,
                "tavlorn-patch: f.bin: its journal cannot be made in its "
                "folder, which a patch in place needs: Permission denied\n",
                "in place");
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
}

// FILE is made anew: a second name of the old file keeps the old bytes.
TEST_F(PatchHunksFiles, HardLinkKeepsTheOldBytes) {
  if (underEmulator()) GTEST_SKIP() << "hard links are made the POSIX way";
  writeFile(path("f.bin"), before_);
  ASSERT_EQ(link(path("f.bin").c_str(), path("g.bin").c_str()), 0);
  RunResult run = patch({"f.bin", "d.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFile(path("f.bin")), after_);
  EXPECT_EQ(readFile(path("g.bin")), before_);
}

TEST_F(PatchHunks, DryRunListsTheHunksAndWritesNothing) {
  const std::string old = "0123456789ABCDEF";
  const std::string twoHunks =
      "-size 16\n+size 17\n"
      "@@ -00000001h,2 +00000001h,0 @@\n"
      "-00000000h: 30 31 32 33 34 35 36 37 01234567\n"
      "+00000000h: 30 33 34 35 36 37 38 39 03456789\n"
      "@@ -0000000Ah,0 +00000008h,3 @@\n"
      "-00000008h: 38 39 41 42 43 44 45 46 89ABCDEF\n"
      "+00000008h: 78 79 7A 41 42 43 44 45 xyzABCDE\n"
      "+00000010h: 46                      F\n";
  writeFile(path("f.bin"), old);
  ageFile("f.bin");
  RunResult run = apply({"--dry-run", "f.bin"}, twoHunks);
  EXPECT_EQ(run.out, withLineEnds("replace 0x1 to 0x3 (2 bytes) with 0 bytes\n"
                                  "replace 0xA to 0xA (0 bytes) with 3 bytes\n"
                                  "2 hunks, 3 bytes into f.bin, 17 bytes "
                                  "long after\n"));
  expectRefused("f.bin", old, run, 0, "", "dry run");
  RunResult real = apply({"f.bin"}, twoHunks);
  EXPECT_EQ(real.exitCode, 0) << real.err;
  EXPECT_EQ(readFile(path("f.bin")), "03456789xyzABCDEF");
}

// From an empty OLD, a FILE that is not there is made.
TEST_F(PatchHunks, MissingFileIsMadeFromAnEmptyOld) {
  RunResult run = apply({"f.bin"},
                        "-size 0\n+size 4\n@@ -00000000h,0 +00000000h,4 @@\n"
                        "+00000000h: 61 62 63 64 abcd\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFile(path("f.bin")), "abcd");
  EXPECT_EQ(stagedFiles(dir_), std::vector<std::string>{});
}

// A hunk apply killed at every system call that changes a file: FILE is
// OLD or NEW after each kill, and the next run takes the staged file or the
// journal away. Hunks that change the size build FILE anew; hunks that keep
// their lengths write it in place.
TEST_F(PatchHunks, KilledAtEveryPointLeavesOldOrNew) {
  if (underEmulator()) GTEST_SKIP() << "strace traces this platform's programs";
  // A wrapper's own calls (valgrind opens a hundred files of its own) would
  // be points too, each a run that costs a second under it.
  if (underWrapper()) GTEST_SKIP() << "the wrapper's calls would be counted";
  const char* tracer = strace();
  if (!tracer) GTEST_SKIP() << "strace is not installed";
  const std::string before = randomBytes(8192, 9);
  // 500 bytes for 100 at 3000, from tavlorn-diff.
  const std::string rebuilt =
      before.substr(0, 3000) + randomBytes(500, 10) + before.substr(3100);
  writeFile(path("old.bin"), before);
  writeFile(path("new.bin"), rebuilt);
  RunResult d = diff({"old.bin", "new.bin"});
  ASSERT_EQ(d.exitCode, 1);
  ASSERT_NE(d.out.find("\n@@ "), std::string::npos);
  // 16 bytes for 16 at 3000, written by hand: OLD's and NEW's two lines.
  const std::string inPlace =
      before.substr(0, 3000) + randomBytes(16, 11) + before.substr(3016);
  writeFile(path("new.bin"), inPlace);
  auto linesAt = [&](const char* file, char sign) {
    RunResult r = tavlorn({"-nl", "-S2992", "-L32", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string signed_;
    for (const std::string& line : linesOf(r.out))
      signed_ += sign + line + "\n";
    return signed_;
  };
  const std::string sameLengths =
      "-size 8192\n+size 8192\n"
      "@@ -00000BB8h,16 +00000BB8h,16 @@\n" +
      linesAt("old.bin", '-') + linesAt("new.bin", '+');
  struct Case {
    const char* name;
    std::string diffText, after;
  };
  const Case cases[] = {{"Rebuilt", d.out, rebuilt},
                        {"InPlace", sameLengths, inPlace}};
  RunOptions traced = options_;
  traced.program = tracer;
  traced.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  const char* calls[] = {"openat", "pwrite64",        "ftruncate",
                         "fsync",  "copy_file_range", "fchmod",
                         "fchown", "rename",          "unlink"};
  for (const Case& c : cases) {
    writeFile(path("d.txt"), c.diffText);
    writeFile(path("f.bin"), before);
    RunResult plain = patch({"f.bin", "d.txt"});
    ASSERT_EQ(plain.exitCode, 0) << c.name << plain.err;
    ASSERT_TRUE(readFile(path("f.bin")) == c.after) << c.name;
    int points = 0;
    for (const char* call : calls) {
      for (int n = 1;; ++n) {
        std::string label =
            std::string(c.name) + " " + call + " #" + std::to_string(n);
        writeFile(path("f.bin"), before);
        RunResult run =
            runTool({"-f", "-qq", "-o", "/dev/null", "-e",
                     std::string("inject=") + call +
                         ":signal=SIGKILL:when=" + std::to_string(n),
                     patchToolPath(), "f.bin", "d.txt"},
                    traced);
        bool killed = run.exitCode == -1 || run.exitCode == 137;
        if (killed) {
          ++points;
        } else {
          EXPECT_EQ(run.exitCode, 0) << label << run.err;
        }
        RunResult later = patch({"--recover", "f.bin"});
        EXPECT_EQ(later.exitCode, 0) << label << later.err;
        std::string now = readFile(path("f.bin"));
        EXPECT_TRUE(now == before || now == c.after)
            << label << ": " << now.size() << " bytes, neither old nor new";
        EXPECT_EQ(stagedFiles(dir_), std::vector<std::string>{}) << label;
        if (!killed) break;
        if (n > 200) {
          ADD_FAILURE() << label << ": never ends by itself";
          break;
        }
      }
    }
    std::printf("[ crash    ] %s hunks: %d points, each old or new\n", c.name,
                points);
    EXPECT_GT(points, 5) << c.name;
  }
}

}  // namespace
}  // namespace tavlorn_test
