// The search against a plain reference on random data: each of the three
// searches alone, and the whole file search with tiny read blocks, several
// patterns, ranges and overlapping hits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "find/find_scan.h"
#include "io/channels.h"
#include "program/anchor_filter.h"
#include "program/pattern_search.h"
#include "program/shift_and.h"
#include "program/two_way.h"
#include "support/captured_channel.h"

namespace tavlorn {
namespace {

// The bytes a test's reader hands out, and the output captured.
std::string source;
std::size_t sourceAt;
std::size_t sourceStep;

long readSource(platform::Handle, void* buffer, std::size_t n) {
  std::size_t left = source.size() - sourceAt;
  if (n > left) n = left;
  if (n > sourceStep) n = sourceStep;  // a reader that hands out little
  std::memcpy(buffer, source.data() + sourceAt, n);
  sourceAt += n;
  return static_cast<long>(n);
}

bool naiveMatch(const Pattern& p, const std::string& data, std::size_t at) {
  if (at + p.length > data.size()) return false;
  for (std::size_t i = 0; i < p.length; ++i)
    if ((static_cast<unsigned char>(data[at + i]) & p.mask[i]) != p.value[i])
      return false;
  return true;
}

// Random data over a small alphabet, so that hits and near misses abound;
// random patterns with wildcards and nibbles.
std::string randomData(std::mt19937& random, std::size_t n) {
  std::string data(n, '\0');
  for (char& c : data)
    c = static_cast<char>("\x00\x41\x42\x4F\xF1"[random() % 5]);
  return data;
}

std::string randomPattern(std::mt19937& random) {
  const char* pairs[] = {"41", "42", "00", "4?", "?1", "??", "F1", "4F"};
  std::string text;
  std::size_t n = 1 + random() % 4;
  for (std::size_t i = 0; i < n; ++i) text += pairs[random() % 8];
  return text;
}

// Every start where the reference matches, in [from, limit).
std::vector<std::size_t> referenceStarts(const Pattern& p,
                                         const std::string& data,
                                         std::size_t from) {
  std::vector<std::size_t> starts;
  for (std::size_t at = from; at + p.length <= data.size(); ++at)
    if (naiveMatch(p, data, at)) starts.push_back(at);
  return starts;
}

const unsigned char* bytesOf(const std::string& data) {
  return reinterpret_cast<const unsigned char*>(data.data());
}

TEST(FindSearch, EachFilterAgainstTheReference) {
  std::mt19937 random(11);
  static Pattern pattern;
  FilterFn filters[] = {filterPortable, filterVector16, filterVector32};
  const char* names[] = {"portable", "vector16", "vector32"};
  for (int round = 0; round < 300; ++round) {
    std::string data = randomData(random, 1 + random() % 300);
    std::string text = randomPattern(random);
    if (readHexPattern(text.c_str(), pattern).status != PatternStatus::ok)
      continue;
    if (pattern.length > data.size()) continue;
    std::size_t limit = data.size() - pattern.length + 1;
    std::size_t from = random() % limit;
    std::size_t want = from;
    while (want < limit && !naiveMatch(pattern, data, want)) ++want;
    // The usual anchors and the data's own: any pair must do.
    unsigned counts[256];
    countBytes(bytesOf(data), data.size(), counts);
    Anchors anchors[] = {chooseAnchors(pattern, nullptr),
                         chooseAnchors(pattern, counts)};
    for (const Anchors& a : anchors) {
      EXPECT_NE(pattern.mask[a.first], 0) << text;
      for (int s = 0; s < 3; ++s) {
        if (s == 2 && !haveVector32()) continue;
        FilterBudget budget;
        budget.base = INT64_MAX / 2;  // never spent
        EXPECT_EQ(filters[s](pattern, a, bytesOf(data), from, limit, budget),
                  want)
            << names[s] << " " << text << " from " << from;
        EXPECT_FALSE(budget.exhausted);
      }
    }
  }
}

// Patterns and data made to defeat a search that compares too much or
// skips too far: one byte repeated, short periods, words that are nearly
// periodic, and the pattern itself with one byte changed at each position.
struct Adversary {
  std::string pattern, data;
};

std::string fibonacciWord(std::size_t n) {
  std::string a = "b", b = "a";
  while (b.size() < n) {
    std::string c = b + a;
    a = b;
    b = c;
  }
  return b.substr(0, n);
}

std::vector<Adversary> adversaries(std::mt19937& random) {
  std::vector<Adversary> list;
  std::vector<std::string> patterns = {
      std::string(1, 'a'),
      std::string(7, 'a'),
      std::string(100, 'a'),
      std::string(99, 'a') + "b",
      "b" + std::string(99, 'a'),
      std::string(50, 'a') + "b" + std::string(49, 'a'),
      fibonacciWord(13),
      fibonacciWord(89),
      fibonacciWord(150),
      "abaabaabaab",
      "aabaabaaba",
      "abcabcabcab",
      "ab"};
  for (int i = 0; i < 6; ++i) {
    std::string p;
    std::size_t n = 1 + random() % 140;
    for (std::size_t k = 0; k < n; ++k) p += "ab"[random() % 2];
    patterns.push_back(p);
  }
  for (const std::string& p : patterns) {
    // The pattern over and over, sometimes with a byte changed.
    std::string repeated;
    while (repeated.size() < 3000) {
      std::string copy = p;
      if (random() % 3 == 0) copy[random() % copy.size()] ^= 3;
      repeated += copy;
      if (random() % 4 == 0) repeated += p.substr(0, random() % p.size());
    }
    list.push_back({p, repeated});
    // One mismatch at each position in turn, then the pattern whole.
    std::string misses;
    for (std::size_t at = 0; at < p.size(); ++at) {
      std::string copy = p;
      copy[at] = copy[at] == 'a' ? 'b' : 'a';
      misses += copy;
    }
    list.push_back({p, misses + p});
    list.push_back({p, std::string(2000, p[0])});
  }
  return list;
}

std::string hexOf(const std::string& text) {
  std::string hex;
  char pair[4];
  for (unsigned char c : text) {
    std::snprintf(pair, sizeof pair, "%02X", c);
    hex += pair;
  }
  return hex;
}

TEST(FindSearch, LinearSearchesAgainstTheReference) {
  std::mt19937 random(5);
  static Pattern literal, masked;
  static std::uint64_t table[shiftAndTableWords];
  static ShiftAndCursor shift;
  for (const Adversary& a : adversaries(random)) {
    ASSERT_EQ(readHexPattern(hexOf(a.pattern).c_str(), literal).status,
              PatternStatus::ok);
    // The same with a nibble left open: the bit-parallel search's.
    std::string hex = hexOf(a.pattern);
    hex[2 * (random() % a.pattern.size()) + 1] = '?';
    ASSERT_EQ(readHexPattern(hex.c_str(), masked).status, PatternStatus::ok);
    if (literal.length > a.data.size()) continue;
    std::size_t limit = a.data.size() - literal.length + 1;
    std::size_t from = random() % 3 == 0 ? random() % limit : 0;
    const unsigned char* data = bytesOf(a.data);

    TwoWayPlan plan = planTwoWay(literal.value, literal.length);
    TwoWayCursor cursor;
    cursor.at = from;
    std::vector<std::size_t> found;
    for (std::size_t at; (at = nextTwoWay(literal.value, literal.length, plan,
                                          cursor, data, limit)) < limit;)
      found.push_back(at);
    EXPECT_EQ(found, referenceStarts(literal, a.data, from))
        << "two-way " << a.pattern;

    buildShiftAnd(masked, table);
    startShiftAnd(shift, from);
    found.clear();
    for (std::size_t at;
         (at = nextShiftAnd(masked, table, shift, data, limit)) < limit;)
      found.push_back(at);
    EXPECT_EQ(found, referenceStarts(masked, a.data, from))
        << "shift-and " << hex;
  }
}

// A long pattern in data that is nearly all its own bytes: the filter's
// budget runs out, and what the search gives up to must still find every
// hit. The literal goes to the two-way search, the masked one to the
// bit-parallel one; a byte the data lacks is found by counting first.
TEST(FindSearch, PatternSearchGoesLinearWhereTheFilterCannot) {
  static Pattern pattern;
  static std::uint64_t table[shiftAndTableWords];
  static PatternSearch search;
  struct Case {
    std::string hex;
    std::string data;
    bool linear;  // the filter should give up; else counting should do
  };
  std::string zeros(1 << 18, '\0');
  std::string as(1 << 18, 'A');
  // Two letters at random, with the pattern planted now and then.
  std::mt19937 random(7);
  std::string letters;
  for (int i = 0; i < 1000; ++i) letters += "AB"[random() % 2];
  std::string mixed;
  while (mixed.size() < (1 << 18))
    mixed += random() % 50 ? std::string(1, "AB"[random() % 2]) : letters;
  Case cases[] = {
      {std::string(2 * 300, '0'), zeros, true},
      {std::string(2 * 299, '0') + "0?", zeros, true},
      {std::string(2 * 100, '0') + "0?" + std::string(2 * 100, '0'), zeros,
       true},
      {hexOf(letters), mixed, true},
      {hexOf(std::string(2000, 'A') + "H" + std::string(2000, 'A')), as, false},
      {hexOf(std::string(1000, 'A')) + "?2", as, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(readHexPattern(c.hex.c_str(), pattern).status, PatternStatus::ok);
    startPatternSearch(search, pattern, fastestFilter(), table);
    std::size_t limit = c.data.size() - pattern.length + 1;
    std::vector<std::size_t> found;
    BlockCounts counts;
    // Twice over: the second block starts from what the first learnt.
    for (int block = 0; block < 2; ++block) {
      counts.ready = false;
      startBlockSearch(search, bytesOf(c.data), 0, limit);
      for (std::size_t at;
           (at = nextHit(search, counts, c.data.size())) < limit;)
        found.push_back(at);
      if (block == 0) {
        EXPECT_EQ(found, referenceStarts(pattern, c.data, 0))
            << c.hex.substr(0, 40);
        EXPECT_EQ(search.linear, c.linear) << c.hex.substr(0, 40);
        found.clear();
      }
    }
    EXPECT_EQ(found, referenceStarts(pattern, c.data, 0))
        << "second block " << c.hex.substr(0, 40);
  }
}

class FindScanTest : public ::testing::Test {
 protected:
  static void readPatterns(const std::vector<std::string>& texts,
                           PatternSet& set) {
    set.count = texts.size();
    for (std::size_t k = 0; k < texts.size(); ++k) {
      EXPECT_EQ(readHexPattern(texts[k].c_str(), set.patterns[k]).status,
                PatternStatus::ok);
      set.lengths[k] = set.patterns[k].length;
    }
  }
  void SetUp() override {
    initChannels();
    out.sink = tavlorn_test::captureWrite;
    tavlorn_test::captured.clear();
  }
  // --offsets of a run over `data` through blocks of `block` bytes.
  std::string run(const std::vector<std::string>& texts, std::uint64_t from,
                  std::uint64_t to, std::size_t block, std::size_t step,
                  bool allAtOnce = true) {
    static PatternSet set;
    static FindScan scan;
    scan.multiAllowed = allAtOnce;
    FindOptions options;
    options.output = FindOutput::offsets;
    options.from = from;
    options.to = to;
    readPatterns(texts, set);
    scan.blockBytes = block;
    scan.read = readSource;
    sourceAt = 0;
    sourceStep = step;
    tavlorn_test::captured.clear();
    scanFile(scan, set, options, false, platform::noHandle, 0, false, "-", out);
    flushChannel(out);
    return tavlorn_test::captured;
  }
  // The dump lines of a run over `data`, 16 bytes a line, with `context`
  // lines around each hit, the file named `name`.
  std::string lines(const std::vector<std::string>& texts,
                    std::uint64_t context, const char* name) {
    static PatternSet set;
    static FindScan scan;
    FindOptions options;
    options.context = context;
    options.fileCount = 1;
    readPatterns(texts, set);
    scan.read = readSource;
    sourceAt = 0;
    sourceStep = source.size();
    tavlorn_test::captured.clear();
    scanFile(scan, set, options, false, platform::noHandle, source.size(), true,
             name, out);
    flushChannel(out);
    return tavlorn_test::captured;
  }
};

// The groups as they are printed: a hit that starts on a group's last line
// and reaches the next line keeps that line in its group; with several
// patterns each offset says which, counted from 1; a name that is empty
// is written in quotes.
TEST_F(FindScanTest, GroupsOfLinesAndTheirComments) {
  source = std::string(96, '.');
  source.replace(14, 3, "XYZ");
  source.replace(72, 2, "XY");
  auto line = [](const char* offset, const char* pairs, const char* text) {
    return std::string(offset) + "h: " + pairs + " " + text + "\n";
  };
  const std::string allDots = "2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E";
  const std::string line0 =
      line("00000000", "2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 58 59",
           "..............XY");
  const std::string line1 =
      line("00000010", "5A 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E",
           "Z...............");
  const std::string line4 =
      line("00000040", "2E 2E 2E 2E 2E 2E 2E 2E 58 59 2E 2E 2E 2E 2E 2E",
           "........XY......");
  EXPECT_EQ(lines({"58 59 5A", "59 2E"}, 0, ""),
            "# \"\": 0000000Eh(1)\n" + line0 + line1 +
                "# \"\": 00000049h(2)\n" + line4);
  EXPECT_EQ(lines({"59 2E", "2E 58 59"}, 1, "f"),
            "# f: 0000000Dh(2)\n" + line0 + line1 +
                "# f: 00000047h(2) 00000049h(1)\n" +
                line("00000030", allDots.c_str(), "................") + line4 +
                line("00000050", allDots.c_str(), "................"));
}

// Where two long outputs part, for a message that stays short; empty when
// they are the same.
std::string partingOf(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  std::size_t line = want.rfind('\n', at);
  line = line == std::string::npos ? 0 : line + 1;
  return "at byte " + std::to_string(at) + ": got '" + got.substr(line, 40) +
         "', want '" + want.substr(line, 40) + "'";
}

// What --offsets prints for the patterns, by the plain comparison.
std::string referenceOffsets(const std::vector<std::string>& texts,
                             std::uint64_t from, std::uint64_t to) {
  static Pattern reference[maxPatterns];
  for (std::size_t k = 0; k < texts.size(); ++k)
    EXPECT_EQ(readHexPattern(texts[k].c_str(), reference[k]).status,
              PatternStatus::ok);
  std::string want;
  for (std::size_t at = from; at < source.size(); ++at)
    for (std::size_t k = 0; k < texts.size(); ++k)
      if (at + reference[k].length <= to &&
          naiveMatch(reference[k], source, at)) {
        char line[40];
        std::snprintf(line, sizeof line,
                      texts.size() > 1 ? "%08zX %zu\n" : "%08zX\n", at, k + 1);
        want += line;
      }
  return want;
}

TEST_F(FindScanTest, TinyBlocksAgainstTheReference) {
  std::mt19937 random(3);
  static Pattern probe;
  for (int round = 0; round < 200; ++round) {
    source = randomData(random, random() % 200);
    std::vector<std::string> texts = {randomPattern(random)};
    if (round % 2) texts.push_back(randomPattern(random));
    bool usable = true;
    for (const std::string& t : texts)
      usable = usable &&
               readHexPattern(t.c_str(), probe).status == PatternStatus::ok;
    if (!usable) continue;
    std::uint64_t from = random() % 3 == 0 ? random() % 50 : 0;
    std::uint64_t to =
        random() % 3 == 0 ? from + 1 + random() % 150 : ~std::uint64_t{0};
    std::string want = referenceOffsets(texts, from, to);
    std::size_t block = 1 + random() % 9;
    std::size_t step = 1 + random() % 5;
    EXPECT_EQ(run(texts, from, to, block, step), want)
        << texts[0] << (texts.size() > 1 ? " " + texts[1] : "") << " block "
        << block << " step " << step << " from " << from << " to " << to;
  }
}

}  // namespace
}  // namespace tavlorn

namespace tavlorn {
namespace {

// Many patterns in one pass: the pairs' table and its checks, against the
// reference and against searching the patterns one by one; on data where
// the table passes nearly every start it gives up part way through a block
// and the patterns' own searches take over, and no hit may be lost or
// doubled there.
TEST_F(FindScanTest, ManyPatternsInOnePass) {
  std::mt19937 random(9);
  const char* pairs[] = {"41", "42", "00", "4?", "?1", "??", "F1", "4F"};
  for (int round = 0; round < 120; ++round) {
    bool repetitive = round % 6 == 0;
    std::size_t size = repetitive ? 20000 + random() % 10000 : random() % 3000;
    source = repetitive ? std::string(size, '\0') : randomData(random, size);
    if (repetitive)
      for (std::size_t at = random() % 97; at < size; at += 1 + random() % 300)
        source[at] = 'A';
    std::vector<std::string> texts;
    std::size_t count = 3 + random() % 62;
    for (std::size_t k = 0; k < count; ++k) {
      std::string text;
      std::size_t n = 4 + random() % 9;
      // Patterns copied from the data match; made-up ones mostly miss.
      if (random() % 2 && source.size() > n) {
        std::size_t at = random() % (source.size() - n);
        char pair[4];
        for (std::size_t i = 0; i < n; ++i) {
          std::snprintf(pair, sizeof pair, "%02X",
                        static_cast<unsigned char>(source[at + i]));
          text += random() % 8 ? pair : "??";
        }
      } else {
        for (std::size_t i = 0; i < n; ++i) text += pairs[random() % 8];
      }
      texts.push_back(text);
    }
    Pattern probe;
    bool usable = true;
    for (const std::string& t : texts)
      usable = usable &&
               readHexPattern(t.c_str(), probe).status == PatternStatus::ok;
    if (!usable) continue;
    std::uint64_t from = random() % 4 == 0 ? random() % 100 : 0;
    std::string want = referenceOffsets(texts, from, ~std::uint64_t{0});
    std::size_t block = repetitive ? findBlockBytes : 1 + random() % 200;
    EXPECT_EQ(
        partingOf(run(texts, from, ~std::uint64_t{0}, block, ~std::size_t{0}),
                  want),
        "")
        << "round " << round << " patterns " << count << " block " << block;
    EXPECT_EQ(partingOf(run(texts, from, ~std::uint64_t{0}, block,
                            ~std::size_t{0}, false),
                        want),
              "")
        << "one by one, round " << round;
  }
}

}  // namespace
}  // namespace tavlorn
