// The search against a plain reference on random data: each of the three
// searches alone, and the whole file search with tiny read blocks, several
// patterns, ranges and overlapping hits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "find/byte_search.h"
#include "find/find_scan.h"
#include "io/channels.h"

namespace tavlorn {
namespace {

// The bytes a test's reader hands out, and the output captured.
std::string source;
std::size_t sourceAt;
std::size_t sourceStep;
std::string captured;

long readSource(platform::Handle, void* buffer, std::size_t n) {
  std::size_t left = source.size() - sourceAt;
  if (n > left) n = left;
  if (n > sourceStep) n = sourceStep;  // a reader that hands out little
  std::memcpy(buffer, source.data() + sourceAt, n);
  sourceAt += n;
  return static_cast<long>(n);
}

platform::WriteStatus capture(platform::Handle, const char* data,
                              std::size_t n) {
  captured.append(data, n);
  return platform::WriteStatus::ok;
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

TEST(FindSearch, EachSearchAgainstTheReference) {
  std::mt19937 random(11);
  static Pattern pattern;
  FindFn searches[] = {findPortable, findVector16, findVector32};
  const char* names[] = {"portable", "vector16", "vector32"};
  for (int round = 0; round < 300; ++round) {
    std::string data = randomData(random, 1 + random() % 300);
    std::string text = randomPattern(random);
    if (readHexPattern(text.c_str(), pattern).status != PatternStatus::ok)
      continue;
    if (pattern.length > data.size()) continue;
    std::size_t limit = data.size() - pattern.length + 1;
    std::size_t from = random() % limit;
    const unsigned char* bytes =
        reinterpret_cast<const unsigned char*>(data.data());
    std::size_t want = from;
    while (want < limit && !naiveMatch(pattern, data, want)) ++want;
    for (int s = 0; s < 3; ++s) {
      if (s == 2 && !haveVector32()) continue;
      EXPECT_EQ(searches[s](pattern, bytes, from, limit), want)
          << names[s] << " " << text << " from " << from;
    }
  }
}

class FindScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initChannels();
    out.sink = capture;
    captured.clear();
  }
  // --offsets of a run over `data` through blocks of `block` bytes.
  std::string run(const std::vector<std::string>& texts, std::uint64_t from,
                  std::uint64_t to, std::size_t block, std::size_t step) {
    static PatternSet set;
    static FindScan scan;
    FindOptions options;
    options.output = FindOutput::offsets;
    options.from = from;
    options.to = to;
    set.count = texts.size();
    for (std::size_t k = 0; k < texts.size(); ++k) {
      EXPECT_EQ(readHexPattern(texts[k].c_str(), set.patterns[k]).status,
                PatternStatus::ok);
      set.lengths[k] = set.patterns[k].length;
    }
    scan.blockBytes = block;
    scan.read = readSource;
    sourceAt = 0;
    sourceStep = step;
    captured.clear();
    scanFile(scan, set, options, false, platform::noHandle, 0, false, "-");
    flushChannel(out);
    return captured;
  }
};

TEST_F(FindScanTest, TinyBlocksAgainstTheReference) {
  std::mt19937 random(3);
  static Pattern reference[2];
  for (int round = 0; round < 200; ++round) {
    source = randomData(random, random() % 200);
    std::vector<std::string> texts = {randomPattern(random)};
    if (round % 2) texts.push_back(randomPattern(random));
    bool usable = true;
    for (std::size_t k = 0; k < texts.size(); ++k)
      usable =
          usable && readHexPattern(texts[k].c_str(), reference[k]).status ==
                        PatternStatus::ok;
    if (!usable) continue;
    std::uint64_t from = random() % 3 == 0 ? random() % 50 : 0;
    std::uint64_t to =
        random() % 3 == 0 ? from + 1 + random() % 150 : ~std::uint64_t{0};
    std::string want;
    for (std::size_t at = from; at < source.size(); ++at)
      for (std::size_t k = 0; k < texts.size(); ++k)
        if (at + reference[k].length <= to &&
            naiveMatch(reference[k], source, at)) {
          char line[40];
          std::snprintf(line, sizeof line,
                        texts.size() > 1 ? "%08zX %zu\n" : "%08zX\n", at,
                        k + 1);
          want += line;
        }
    std::size_t block = 1 + random() % 9;
    std::size_t step = 1 + random() % 5;
    EXPECT_EQ(run(texts, from, to, block, step), want)
        << texts[0] << (texts.size() > 1 ? " " + texts[1] : "") << " block "
        << block << " step " << step << " from " << from << " to " << to;
  }
}

}  // namespace
}  // namespace tavlorn
