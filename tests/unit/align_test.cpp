#include "diff/align/align.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "diff/align/chunk_index.h"
#include "platform/platform.h"
#include "support/sample_bytes.h"
#include "support/temp_files.h"

namespace tavlorn {
namespace {

using tavlorn_test::makeTempDir;
using tavlorn_test::removeTree;
using tavlorn_test::repeated;
using tavlorn_test::writeFile;

constexpr std::size_t kib = 1024;
constexpr std::size_t mib = 1024 * kib;

// Large: one for all the tests.
Aligner aligner;

std::string randomBytes(std::size_t size, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() >> 56);
  return bytes;
}

struct Aligned {
  std::vector<Hunk> hunks;
  bool failed = false;
  int error = 0;
  bool failedBefore = false;  // the failed file was OLD
};

// Writes the pair into files and aligns them; the sizes given to the
// aligner are the files' own unless told otherwise.
// OLD and NEW as files on the disk; or, held, read from memory.
Aligned alignFiles(const std::string& before, const std::string& after,
                   std::uint64_t beforeSize = ~std::uint64_t{0},
                   bool held = false) {
  std::string dir = makeTempDir();
  std::string beforePath = dir + "/old.bin", afterPath = dir + "/new.bin";
  writeFile(beforePath, before);
  writeFile(afterPath, after);
  DiffFile old, young;
  old.path = beforePath.c_str();
  young.path = afterPath.c_str();
  if (held) {
    old.held = reinterpret_cast<const unsigned char*>(before.data());
    young.held = reinterpret_cast<const unsigned char*>(after.data());
  } else {
    EXPECT_TRUE(platform::openForReading(old.path, &old.handle));
    EXPECT_TRUE(platform::openForReading(young.path, &young.handle));
  }
  old.size = beforeSize == ~std::uint64_t{0} ? before.size() : beforeSize;
  young.size = after.size();
  Aligned result;
  startAligner(aligner, old, young);
  Hunk hunk;
  while (nextHunk(aligner, hunk)) result.hunks.push_back(hunk);
  result.failed = !ok(aligner.status);
  result.failedBefore = aligner.status.name == old.path;
  result.error = aligner.status.error;
  stopAligner(aligner);
  if (!held) {
    platform::closeFile(old.handle);
    platform::closeFile(young.handle);
  }
  removeTree(dir);
  return result;
}

std::string hunkText(const Hunk& h) {
  return "{" + std::to_string(h.oldStart) + "," + std::to_string(h.oldLength) +
         "," + std::to_string(h.newStart) + "," + std::to_string(h.newLength) +
         "}";
}

std::string hunksText(const std::vector<Hunk>& hunks) {
  std::string text;
  for (const Hunk& h : hunks) text += hunkText(h);
  return text;
}

// The guarantees: in order, never empty, never touching, equal bytes
// between; and NEW rebuilt from OLD and the hunks.
void expectRebuilds(const std::string& before, const std::string& after,
                    const std::vector<Hunk>& hunks, const std::string& name) {
  std::string rebuilt;
  std::uint64_t oldAt = 0, newAt = 0;
  for (std::size_t i = 0; i < hunks.size(); ++i) {
    const Hunk& h = hunks[i];
    std::string where =
        name + ", hunk " + std::to_string(i) + " " + hunkText(h);
    ASSERT_GT(h.oldLength + h.newLength, 0u) << where;
    ASSERT_GE(h.oldStart, oldAt) << where;
    ASSERT_GE(h.newStart, newAt) << where;
    ASSERT_EQ(h.oldStart - oldAt, h.newStart - newAt) << where;
    if (i > 0) {
      ASSERT_GT(h.oldStart, oldAt) << where << ": touches";
    }
    ASSERT_LE(h.oldStart + h.oldLength, before.size()) << where;
    ASSERT_LE(h.newStart + h.newLength, after.size()) << where;
    std::size_t gap = static_cast<std::size_t>(h.oldStart - oldAt);
    ASSERT_EQ(before.compare(oldAt, gap, after, newAt, gap), 0)
        << where << ": the bytes before differ";
    rebuilt += before.substr(oldAt, gap);
    rebuilt += after.substr(h.newStart, h.newLength);
    oldAt = h.oldStart + h.oldLength;
    newAt = h.newStart + h.newLength;
  }
  ASSERT_EQ(before.size() - oldAt, after.size() - newAt)
      << name << ": the tails differ in length";
  rebuilt += before.substr(oldAt);
  ASSERT_TRUE(rebuilt == after) << name << ": NEW is not rebuilt";
}

// An edit of OLD: count bytes at `at` deleted, inserted or replaced.
enum class Edit { insert, remove, replace };

// OLD with one edit whose ends cannot slide: the bytes around it are made
// to differ, so that exactly one answer is right. OLD may be adjusted too.
std::string edited(std::string& before, Edit edit, std::size_t at,
                   std::size_t count, std::uint64_t seed) {
  std::string bytes = randomBytes(count, seed);
  // A byte of OLD, or none (-1) past its ends.
  auto oldAt = [&](std::size_t i) {
    return i < before.size() ? static_cast<unsigned char>(before[i]) : -1;
  };
  auto avoid = [](char& c, int first, int second) {
    while (static_cast<unsigned char>(c) == first ||
           static_cast<unsigned char>(c) == second)
      c = static_cast<char>(c + 1);
  };
  int previous = at > 0 ? oldAt(at - 1) : -1;
  switch (edit) {
    case Edit::insert:
      avoid(bytes[0], oldAt(at), -1);
      avoid(bytes[count - 1], previous, count == 1 ? oldAt(at) : -1);
      return before.substr(0, at) + bytes + before.substr(at);
    case Edit::remove:
      // The first byte kept after differs from the first deleted, the last
      // deleted from the last kept before.
      avoid(before[at + count - 1], previous, -1);
      if (at + count < before.size()) avoid(before[at + count], oldAt(at), -1);
      return before.substr(0, at) + before.substr(at + count);
    case Edit::replace:
      for (std::size_t i = 0; i < count; ++i)
        avoid(bytes[i], oldAt(at + i), -1);
      return before.substr(0, at) + bytes + before.substr(at + count);
  }
  return before;
}

// A small pair of a family made to meet the race's rules: OLD random, or
// repeating a short record with a byte changed now and then, and NEW OLD
// with a few edits (bytes put in, taken out, replaced, a stretch of OLD
// copied elsewhere), from the seed alone.
void smallPair(unsigned seed, std::string& before, std::string& after) {
  std::mt19937 pick(seed);
  std::size_t size = 100 + pick() % 3000;
  before = randomBytes(size, seed + 1);
  if (pick() % 2) {
    std::size_t period = 1 + pick() % 48;
    for (std::size_t i = period; i < size; ++i)
      before[i] = pick() % 64 ? before[i - period] : static_cast<char>(pick());
  }
  after = before;
  for (unsigned edits = 1 + pick() % 4; edits > 0; --edits) {
    std::size_t at = pick() % (after.size() + 1);
    std::size_t n = 1 + pick() % (pick() % 2 ? 8 : 300);
    switch (pick() % 4) {
      case 0:
        after.insert(at, randomBytes(n, pick()));
        break;
      case 1:
        after.erase(at, n);
        break;
      case 2:
        after.replace(at, n, randomBytes(n, pick()));
        break;
      default: {
        std::size_t from = pick() % before.size();
        after.insert(at, before.substr(from, n));
        break;
      }
    }
  }
}

// The hunks the alignment chooses on pairs of that family where its rules
// decide: which run wins a race when one reaches both ends and another as
// far, what pruning costs with the shift between two runs, and a deletion
// up to OLD's end within the bounded alignment. Each pair is one where a
// slip in one of these rules chooses other hunks (found by making the
// slips); the hunks pinned are the ones the rules choose.
TEST(Align, ChosenHunksOnSmallPairs) {
  struct Case {
    unsigned seed;
    const char* hunks;
  };
  const Case cases[] = {
      {251,
       "{116,1,116,0}{1203,253,1202,253}{1712,195,1711,227}"
       "{2399,33,2430,1}"},
      {277, "{27,3,27,3}{310,18,310,19}"},
      {17,
       "{1260,0,1260,17}{1472,304,1489,304}{1808,97,1825,49}"
       "{1945,214,1914,70}{2194,96,2019,0}"},
      {53, "{25,125,25,0}"},
      {5, "{405,0,405,2}{1588,5,1590,5}{1741,0,1743,207}{2505,6,2714,25}"},
      {37, "{11,118,11,0}"},
  };
  for (const Case& c : cases) {
    std::string before, after;
    smallPair(c.seed, before, after);
    const std::string name = "seed " + std::to_string(c.seed);
    Aligned result = alignFiles(before, after, ~std::uint64_t{0}, true);
    ASSERT_FALSE(result.failed) << name;
    expectRebuilds(before, after, result.hunks, name);
    EXPECT_EQ(hunksText(result.hunks), c.hunks) << name;
  }
}

// Content that repeats a short record for more than a race follows (1 MiB),
// with a few bytes of it put in once more: many shifts agree as far as a
// race looks, a deletion of the rest of a record as well as the insertion.
// The runs preferred still win after the first such shift, and the edit is
// the one insertion it is, not a deletion paid back by a hunk at the end.
TEST(Align, InsertionInLongRepeatingContent) {
  struct Case {
    std::size_t period, at, count;
  };
  const Case cases[] = {{12, 2487, 6}, {2, 2991, 1}, {16, 2240, 8}};
  for (const Case& c : cases) {
    const std::string record = randomBytes(c.period, 40 + c.period);
    std::string before;
    while (before.size() < (std::size_t{5} << 19)) before += record;
    std::string after = before;
    after.insert(c.at, before.substr(c.at, c.count));
    const std::string name = "period " + std::to_string(c.period);
    Aligned result = alignFiles(before, after, ~std::uint64_t{0}, true);
    ASSERT_FALSE(result.failed) << name;
    expectRebuilds(before, after, result.hunks, name);
    ASSERT_EQ(result.hunks.size(), 1u)
        << name << ": " << hunksText(result.hunks);
    EXPECT_EQ(result.hunks[0].oldLength, 0u) << name;
    EXPECT_EQ(result.hunks[0].newLength, c.count) << name;
  }
}

// A single edit on random content is found exactly where it is.
TEST(Align, SingleEditsAreExact) {
  struct Case {
    const char* name;
    Edit edit;
    std::size_t at, count;
  };
  const std::size_t size = mib + 200 * kib;
  // clang-format off
  const Case cases[] = {
    {"1 inserted at the start", Edit::insert, 0, 1},
    {"1 inserted in the middle", Edit::insert, 5000, 1},
    {"1 inserted at the end", Edit::insert, size, 1},
    {"64 inserted in the middle", Edit::insert, 70000, 64},
    {"64 inserted before 1 MiB", Edit::insert, mib - 1, 64},
    {"4 KiB inserted at the start", Edit::insert, 0, 4 * kib},
    {"4 KiB inserted in the middle", Edit::insert, 300000, 4 * kib},
    {"4 KiB inserted at 1 MiB", Edit::insert, mib, 4 * kib},
    {"4 KiB inserted at the end", Edit::insert, size, 4 * kib},
    {"1 deleted at the start", Edit::remove, 0, 1},
    {"1 deleted in the middle", Edit::remove, 5000, 1},
    {"1 deleted at the end", Edit::remove, size - 1, 1},
    {"64 deleted across 1 MiB", Edit::remove, mib - 30, 64},
    {"4 KiB deleted at the start", Edit::remove, 0, 4 * kib},
    {"4 KiB deleted in the middle", Edit::remove, 300000, 4 * kib},
    {"4 KiB deleted across 1 MiB", Edit::remove, mib - 2000, 4 * kib},
    {"4 KiB deleted at the end", Edit::remove, size - 4 * kib, 4 * kib},
    {"1 replaced at the start", Edit::replace, 0, 1},
    {"1 replaced in the middle", Edit::replace, 5000, 1},
    {"1 replaced at the end", Edit::replace, size - 1, 1},
    {"64 replaced in the middle", Edit::replace, 70000, 64},
    {"64 replaced across 1 MiB", Edit::replace, mib - 10, 64},
    {"4 KiB replaced at the start", Edit::replace, 0, 4 * kib},
    {"4 KiB replaced in the middle", Edit::replace, 300000, 4 * kib},
    {"4 KiB replaced at the end", Edit::replace, size - 4 * kib, 4 * kib},
  };
  // clang-format on
  std::uint64_t seed = 1000;  // not OLD's
  for (const Case& c : cases) {
    std::string before = randomBytes(size, 7);
    std::string after = edited(before, c.edit, c.at, c.count, ++seed);
    Aligned result = alignFiles(before, after);
    ASSERT_FALSE(result.failed) << c.name;
    expectRebuilds(before, after, result.hunks, c.name);
    Hunk want{c.at, c.edit == Edit::insert ? 0 : c.count, c.at,
              c.edit == Edit::remove ? 0 : c.count};
    ASSERT_EQ(result.hunks.size(), 1u)
        << c.name << ": " << hunksText(result.hunks);
    EXPECT_EQ(hunkText(result.hunks[0]), hunkText(want)) << c.name;
  }
}

// Pairs whose content moved, repeats or has nothing in common.
TEST(Align, ShiftedPairs) {
  const std::string a = randomBytes(100 * kib, 11);
  const std::string b = randomBytes(4 * kib, 12);
  const std::string c = randomBytes(60 * kib, 13);
  const std::string d = randomBytes(100 * kib, 14);
  std::string pattern;
  while (pattern.size() < 300 * kib) pattern += "abc";
  const std::string e = randomBytes(60, 15);
  // Names that share a long tail, as in a table of a program's symbols:
  // many shifts agree for a tail's length.
  std::string names;
  std::mt19937_64 pick(16);
  const char* parts[] = {"C_", "D_", "CD_", "CL_", "O_", "B_", "LZ_", "L_"};
  while (names.size() < 8 * kib) {
    names += "IMAGE_SAMPLE_";
    for (std::uint64_t i = 0, n = 1 + pick() % 4; i < n; ++i)
      names += parts[pick() % 8];
    names += "G16_V1_V8_nsa_gfx10";
    names += '\0';
  }
  std::string period;
  while (period.size() < 12 * 16) period += c.substr(0, 16);
  struct Case {
    const char* name;
    std::string before, after;
    std::size_t maxHunks;
    std::uint64_t minChanged, maxChanged;  // OLD's plus NEW's hunk bytes
  };
  const Case cases[] = {
      {"block moved back", a + b + c + d, a + c + b + d, 2, 2 * b.size(),
       2 * b.size() + 512},
      // The smaller block is the one that moves, whichever way: removing
      // the larger one and adding it back would cost more.
      {"block moved ahead", a + c + b + d, a + b + c + d, 2, 2 * b.size(),
       2 * b.size() + 512},
      {"block duplicated", a + b + c, a + b + b + c, 1, b.size(), b.size()},
      {"block duplicated far", a + b + c + d, a + b + c + b + d, 1, b.size(),
       b.size()},
      {"blocks swapped", a + b + c + d, a + d + c + b, 4, 0, ~0ull},
      {"one repeated byte, shorter", std::string(300 * kib, 'x'),
       std::string(200 * kib, 'x'), 1, 100 * kib, 100 * kib},
      {"one repeated byte, one changed", std::string(300 * kib, 'x'),
       std::string(150 * kib, 'x') + "y" + std::string(150 * kib - 1, 'x'), 1,
       2, 2},
      {"one repeated byte, one inserted", std::string(300 * kib, 'x'),
       std::string(150 * kib, 'x') + "y" + std::string(150 * kib, 'x'), 2, 1,
       3},
      {"short pattern, 10 inserted", pattern,
       pattern.substr(0, 90001) + "0123456789" + pattern.substr(90001), 2, 10,
       40},
      // Past the deletion the files agree on both edits' diagonal, and in
      // the repeating bytes before it already: that run is not to swallow
      // the bytes between the edits.
      {"inserted, then deleted in repeating bytes", b + period + d,
       b.substr(0, 1000) + e + b.substr(1000) + period.substr(16) + d, 2, 76,
       76},
      {"deleted in names that share a tail", a + names + d,
       a + names.substr(0, 4000) + names.substr(4057) + d, 1, 57, 57},
      {"short pattern against another", pattern,
       std::string(pattern.size(), 'z'), 1, 2 * pattern.size(),
       2 * pattern.size()},
      {"unrelated", a + d, c + b + c, 1,
       a.size() + d.size() + c.size() * 2 + b.size(),
       a.size() + d.size() + c.size() * 2 + b.size()},
      {"old empty", "", a, 1, a.size(), a.size()},
      {"new empty", a, "", 1, a.size(), a.size()},
      {"identical", a + b + c, a + b + c, 0, 0, 0},
      {"both empty", "", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    Aligned result = alignFiles(c.before, c.after);
    ASSERT_FALSE(result.failed) << c.name;
    expectRebuilds(c.before, c.after, result.hunks, c.name);
    EXPECT_LE(result.hunks.size(), c.maxHunks)
        << c.name << ": " << hunksText(result.hunks);
    std::uint64_t changed = 0;
    for (const Hunk& h : result.hunks) changed += h.oldLength + h.newLength;
    EXPECT_GE(changed, c.minChanged)
        << c.name << ": " << hunksText(result.hunks);
    EXPECT_LE(changed, c.maxChanged)
        << c.name << ": " << hunksText(result.hunks);
  }
}

// The cuts of bytes[from, end) that the chunker finds, as offsets into
// bytes where each cut's content ends, with the hashes.
std::vector<std::pair<std::size_t, std::uint64_t>> cutsOf(
    const std::string& bytes, std::size_t from, const ChunkParams& params) {
  std::vector<std::pair<std::size_t, std::uint64_t>> cuts;
  Chunker chunker;
  const unsigned char* data =
      reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = from; at < bytes.size();) {
    std::size_t used = 0;
    bool cut = nextCut(chunker, params, data + at, bytes.size() - at, used);
    at += used;
    if (cut) cuts.emplace_back(at, chunker.hash);
  }
  return cuts;
}

// Cuts depend on the content alone, not on where the chunker started: in
// bytes that repeat with a short period, whose few hashes may none of them
// look like a cut, they keep one place in the period (else the same
// content, shifted by an insertion, would be cut at other places and never
// found again); in random bytes they meet the cuts of a chunker started
// elsewhere after a chunk or two.
TEST(Align, CutsDependOnTheContentAlone) {
  ChunkIndex index;
  ASSERT_TRUE(makeChunkIndex(index, mib));
  const ChunkParams params = index.params;
  freeChunkIndex(index);
  const std::string periods[] = {"\xDE\xAD\xBE\xEF",  "\x10\x20\x30\x40\x50",
                                 randomBytes(16, 41), "ab",
                                 randomBytes(63, 42), "x"};
  for (const std::string& period : periods) {
    std::string bytes;
    while (bytes.size() < 64 * kib) bytes += period;
    std::size_t p = period.size();
    std::uint64_t place = ~std::uint64_t{0}, hash = 0;
    for (std::size_t from = 0; from < p + 3; ++from) {
      auto cuts = cutsOf(bytes, from, params);
      ASSERT_GT(cuts.size(), 8u) << "period " << p;
      // The first cut may still depend on the start.
      for (std::size_t i = 1; i < cuts.size(); ++i) {
        if (place == ~std::uint64_t{0}) {
          place = cuts[i].first % p;
          hash = cuts[i].second;
        }
        ASSERT_EQ(cuts[i].first % p, place)
            << "period " << p << " from " << from << ", cut " << i;
        ASSERT_EQ(cuts[i].second, hash) << "period " << p << " from " << from;
      }
    }
  }
  const std::string random = randomBytes(256 * kib, 43);
  auto all = cutsOf(random, 0, params);
  for (std::size_t from : {1u, 100u, 5000u}) {
    auto later = cutsOf(random, from, params);
    ASSERT_GT(later.size(), 3u);
    auto met = std::find(all.begin(), all.end(), later[2]);
    ASSERT_NE(met, all.end()) << "from " << from;
    EXPECT_TRUE(std::equal(later.begin() + 2, later.end(), met))
        << "from " << from;
  }
}

// One small edit stays small, and a moved block costs the block twice,
// whatever the content: where it repeats with a short period, where
// records repeat, after an edit that was found far from the one before
// it. Bounds in OLD's plus NEW's hunk bytes.
TEST(Align, SmallInAnyContent) {
  auto inserted = [](const std::string& bytes, std::size_t at,
                     const std::string& more) {
    return bytes.substr(0, at) + more + bytes.substr(at);
  };
  const std::string beef = repeated("\xDE\xAD\xBE\xEF", mib);
  const std::string five = repeated("\x10\x20\x30\x40\x50", mib);
  const std::string sixteen = repeated(randomBytes(16, 51), mib);
  const std::string record = randomBytes(4096, 52);
  const std::string records = repeated(record, mib);
  const std::string random = randomBytes(mib, 53);
  const std::string some = randomBytes(64 * kib, 54);
  const std::string r161 = randomBytes(161, 55), r201 = randomBytes(201, 56),
                    r500 = randomBytes(500, 57), r1000 = randomBytes(1000, 58);
  const std::size_t block = 17000;
  auto moved = [&](const std::string& bytes, std::size_t from, std::size_t to,
                   bool copy) {
    std::string moving = bytes.substr(from, block);
    std::string rest =
        copy ? bytes : bytes.substr(0, from) + bytes.substr(from + block);
    return rest.substr(0, to) + moving + rest.substr(to);
  };
  // Half of 1 MiB replaced at 128 KiB, then one byte flipped every 4 KiB.
  std::string replaced = random;
  const std::size_t region = 512 * kib;
  replaced.replace(128 * kib, region, randomBytes(region, 59));
  std::size_t flips = 0;
  for (std::size_t at = 128 * kib + region + 2048; at < mib;
       at += 4096, ++flips)
    replaced[at] = static_cast<char>(replaced[at] ^ 0x5A);
  // 1.5 MiB of 3 MiB deleted, then one byte flipped every 4 KiB: so far a
  // shift asks for an agreement longer than any between two flips.
  const std::string longer = randomBytes(3 * mib, 60);
  const std::size_t cut = 1536 * kib;
  std::string shortened = longer.substr(0, mib) + longer.substr(mib + cut);
  std::size_t cutFlips = 0;
  for (std::size_t at = mib + 2048; at < shortened.size();
       at += 4096, ++cutFlips)
    shortened[at] = static_cast<char>(shortened[at] ^ 0x5A);
  // Records that share their first bytes, one put in and another taken
  // out further on: shifted by one record between, the shared bytes meet.
  auto sharing = [](std::size_t length, std::size_t shared, std::size_t count) {
    const std::string head = randomBytes(shared, 61);
    std::vector<std::string> all;
    for (std::size_t i = 0; i < count; ++i)
      all.push_back(head + randomBytes(length - shared, 100 + i));
    return all;
  };
  auto joined = [](const std::vector<std::string>& parts) {
    std::string bytes;
    for (const std::string& part : parts) bytes += part;
    return bytes;
  };
  auto moved1 = [&](std::vector<std::string> parts, std::size_t shared) {
    std::string added =
        parts[0].substr(0, shared) + randomBytes(parts[0].size() - shared, 62);
    parts.erase(parts.begin() + 900);
    parts.insert(parts.begin() + 100, added);
    return joined(parts);
  };
  const std::string seven = [&] {
    std::string period = randomBytes(7, 63), bytes;
    while (bytes.size() < 1100000) bytes += period;
    return bytes;
  }();
  const std::string r206 = randomBytes(206, 64), r187 = randomBytes(187, 65);
  const std::string long179 = repeated(randomBytes(179, 66), mib);
  std::string padded;
  for (std::uint64_t i = 0; i < 200; ++i)
    padded += randomBytes(960, 200 + i) + std::string(40, '\0');
  const auto short64 = sharing(64, 40, 2000), long200 = sharing(200, 100, 2000);
  struct Case {
    const char* name;
    std::string before, after;
    std::uint64_t minChanged, maxChanged;
  };
  const Case cases[] = {
      // The index's cuts of that content, renewed at the first, must be
      // renewed again at the second, just ahead of it.
      {"period 7, two inserted close together", seven,
       inserted(inserted(seven, 10000, r187), 1000, r206), 393, 393 + 64},
      // Too long a period to slide a landing by: the cuts renewed at the
      // first, and since passed, give way to the next ones at the second.
      {"period 179, two inserted 3 KiB apart", long179,
       inserted(inserted(long179, 503000, r206), 500000, r201), 407, 407 + 128},
      // Each unit's zeros agree in place past its bytes, which a
      // replacement in place would show unit by unit.
      {"two units deleted in padded units", padded,
       padded.substr(0, 50123) + padded.substr(52123), 2000, 2000 + 64},
      {"records of 64 that share 40", joined(short64), moved1(short64, 40),
       2 * 64, 2 * 64 + 128},
      // Past the alignment's reach: the shared bytes meet in place.
      {"records of 200 that share 100", joined(long200), moved1(long200, 100),
       2 * 200, 2 * 200 + 128},
      {"period 4, 161 inserted", beef, inserted(beef, 40000, r161), 161,
       161 + 16},
      {"period 5, 161 inserted", five, inserted(five, 40000, r161), 161,
       161 + 16},
      {"period 16, 1000 inserted", sixteen, inserted(sixteen, 300000, r1000),
       1000, 1000 + 64},
      // The second insertion is found through the index again, where its
      // content's first cuts are long passed.
      {"period 4, two far apart", beef,
       inserted(inserted(beef, 700000, r201), 40000, r161), 362, 362 + 128},
      {"records, 500 inserted in two", records,
       inserted(inserted(records, 200 * 4096 + 1000, r500), 10 * 4096 + 2000,
                r500),
       1000, 1000 + 128},
      {"block moved back far", random,
       moved(random, 768 * kib, 128 * kib, false), 2 * block, 2 * block + 512},
      {"block copied back far", random,
       moved(random, 768 * kib, 128 * kib, true), block, block + 512},
      // It and the bytes it passes agree again in place past both: the
      // smaller moves, not both in place.
      {"short block moved a short way", random,
       random.substr(0, 100000) + random.substr(100950, 5396) +
           random.substr(100000, 950) + random.substr(100950 + 5396),
       2 * 950, 2 * 950 + 512},
      {"block moved back in 64 KiB", some,
       moved(some, 40 * kib, 8 * kib, false), 2 * block, 2 * block + 512},
      {"deleted far, then a byte flipped every 4 KiB", longer, shortened,
       cut + 2 * cutFlips, cut + 2 * cutFlips + 512},
      {"replaced, then a byte flipped every 4 KiB", random, replaced,
       2 * region + 2 * flips, 2 * region + 2 * flips + 512},
  };
  for (const Case& c : cases) {
    Aligned result = alignFiles(c.before, c.after);
    ASSERT_FALSE(result.failed) << c.name;
    expectRebuilds(c.before, c.after, result.hunks, c.name);
    std::uint64_t changed = 0;
    for (const Hunk& h : result.hunks) changed += h.oldLength + h.newLength;
    EXPECT_GE(changed, c.minChanged)
        << c.name << ": " << hunksText(result.hunks);
    EXPECT_LE(changed, c.maxChanged)
        << c.name << ": " << hunksText(result.hunks);
  }
}

// Two edits a few KiB apart where the alignment at the first sees
// candidates past the second: a shift that agrees only after the second
// edit, or one that agrees only for a while inside repeating bytes. Each
// edit is its own small hunk, exactly where it is.
TEST(Align, EditsCloseTogetherStaySmall) {
  std::string pattern;
  while (pattern.size() < 12 * 8) pattern += "\x48\x8b\x45\xf8\x48\x89\xc7\xe8";
  struct Case {
    const char* name;
    std::string before;
    Edit firstEdit;
    std::size_t firstAt, firstCount;
    Edit secondEdit;
    std::size_t secondAt, secondCount;  // in OLD, after the first
  };
  const Case cases[] = {
      // The insertion could as well be a replacement of zeros, and past the
      // deletion the files agree on the diagonal of both edits.
      {"inserted in zeros, deleted after them",
       randomBytes(4 * kib, 21) + std::string(3 * kib, '\0') +
           randomBytes(12 * kib, 22),
       Edit::insert, 5 * kib, 56, Edit::remove, 9 * kib, 2},
      // Past the replacement the bytes repeat every 8: there the files
      // agree again at equal offsets, for a while.
      {"deleted, replaced, then a repeating stretch",
       randomBytes(6000, 23) + pattern + randomBytes(6 * kib, 24), Edit::remove,
       2000, 32, Edit::replace, 4000, 8},
      {"deleted in zeros, deleted after them",
       randomBytes(4 * kib, 25) + std::string(4 * kib, '\0') +
           randomBytes(12 * kib, 26),
       Edit::remove, 6 * kib, 30, Edit::remove, 9 * kib, 4},
      // In place: as well a shift and back in the zeros.
      {"replaced in zeros, deleted after them",
       randomBytes(4 * kib, 27) + std::string(4 * kib, '\0') +
           randomBytes(12 * kib, 28),
       Edit::replace, 6 * kib, 30, Edit::remove, 10 * kib, 4},
  };
  for (const Case& c : cases) {
    std::string before = c.before;
    // The later edit first, on OLD, so that its offset stays OLD's.
    std::string middle =
        edited(before, c.secondEdit, c.secondAt, c.secondCount, 31);
    std::string after =
        edited(middle, c.firstEdit, c.firstAt, c.firstCount, 32);
    // What the first edit adjusted to keep its ends from sliding is OLD's.
    before.replace(0, c.secondAt, middle, 0, c.secondAt);
    Aligned result = alignFiles(before, after);
    ASSERT_FALSE(result.failed) << c.name;
    expectRebuilds(before, after, result.hunks, c.name);
    auto lengths = [](Edit edit, std::size_t count, std::uint64_t& oldLength,
                      std::uint64_t& newLength) {
      oldLength = edit == Edit::insert ? 0 : count;
      newLength = edit == Edit::remove ? 0 : count;
    };
    Hunk first{c.firstAt, 0, c.firstAt, 0}, second{c.secondAt, 0, 0, 0};
    lengths(c.firstEdit, c.firstCount, first.oldLength, first.newLength);
    lengths(c.secondEdit, c.secondCount, second.oldLength, second.newLength);
    second.newStart = c.secondAt + first.newLength - first.oldLength;
    EXPECT_EQ(result.hunks.size(), 2u)
        << c.name << ": " << hunksText(result.hunks);
    if (result.hunks.size() != 2) continue;
    EXPECT_EQ(hunkText(result.hunks[0]), hunkText(first)) << c.name;
    EXPECT_EQ(hunkText(result.hunks[1]), hunkText(second)) << c.name;
  }
}

// Bytes changed only in place, then growth or truncation at the end: every
// hunk is in place, but for one that reaches both ends; also in stretches
// of one repeated byte, where a change looks locally like a shift.
TEST(Align, InPlaceChangesStayInPlace) {
  struct Case {
    const char* name;
    bool zeros;
    long tail;  // bytes added (or, negative, cut) at the end
  };
  const Case cases[] = {
      {"random, same size", false, 0}, {"random, grown", false, 5000},
      {"random, cut", false, -5000},   {"zeros, same size", true, 0},
      {"zeros, grown", true, 100},     {"zeros, cut", true, -100},
  };
  for (const Case& c : cases) {
    std::mt19937_64 random(99);
    std::string before =
        c.zeros ? std::string(400 * kib, '\0') : randomBytes(400 * kib, 5);
    if (c.zeros) {
      // Some random islands in the zeros.
      for (int i = 0; i < 20; ++i) {
        std::size_t at = random() % (before.size() - 300);
        std::string island = randomBytes(random() % 300, random());
        before.replace(at, island.size(), island);
      }
    }
    std::string after = before;
    for (int i = 0; i < 200; ++i) {
      std::size_t count = 1 + random() % 64;
      std::size_t at = random() % (after.size() - count);
      for (std::size_t j = 0; j < count; ++j)
        after[at + j] = static_cast<char>(random());
    }
    if (c.tail >= 0)
      after += randomBytes(static_cast<std::size_t>(c.tail), 3);
    else
      after.resize(after.size() - static_cast<std::size_t>(-c.tail));
    Aligned result = alignFiles(before, after);
    ASSERT_FALSE(result.failed) << c.name;
    expectRebuilds(before, after, result.hunks, c.name);
    for (std::size_t i = 0; i < result.hunks.size(); ++i) {
      const Hunk& h = result.hunks[i];
      bool toBothEnds = h.oldStart + h.oldLength == before.size() &&
                        h.newStart + h.newLength == after.size();
      if (i + 1 == result.hunks.size() && toBothEnds) continue;
      EXPECT_TRUE(h.oldStart == h.newStart && h.oldLength == h.newLength)
          << c.name << ", hunk " << i << " " << hunkText(h);
    }
  }
}

// Many random pairs with random edits rebuild exactly, with no more hunks
// than edits; on bytes from a small alphabet, where edits are ambiguous,
// they still rebuild.
TEST(Align, RandomEditsRebuild) {
  for (std::uint64_t seed = 0; seed < 120; ++seed) {
    std::mt19937_64 random(seed);
    bool narrow = seed % 4 == 3;
    std::size_t size = seed % 10 == 0  ? mib - 5000 + random() % 10000
                       : seed % 3 == 0 ? random() % 2000
                                       : random() % (300 * kib);
    std::string before = randomBytes(size, seed * 31 + 1);
    if (narrow)
      for (char& ch : before) ch = static_cast<char>('a' + (ch & 3));
    std::size_t edits = random() % 12;
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < edits; ++i)
      places.push_back(seed % 10 == 0 && i < 3
                           ? mib - 100 + random() % 200
                           : static_cast<std::size_t>(random() % (size + 1)));
    std::sort(places.rbegin(), places.rend());
    std::string after = before;
    for (std::size_t at : places) {
      if (at > after.size()) at = after.size();
      std::size_t count =
          random() % 8 == 0 ? 1 + random() % 5000 : 1 + random() % 64;
      std::string bytes = randomBytes(count, random());
      switch (random() % 3) {
        case 0:
          after.insert(at, bytes);
          break;
        case 1:
          after.erase(at, count);
          break;
        default:
          after.replace(at, count, bytes);
          break;
      }
    }
    std::string name = "seed " + std::to_string(seed);
    Aligned result = alignFiles(before, after);
    ASSERT_FALSE(result.failed) << name;
    expectRebuilds(before, after, result.hunks, name);
    if (!narrow) {
      EXPECT_LE(result.hunks.size(), edits)
          << name << ": " << hunksText(result.hunks);
    }
    // Read from memory, as the fuzz target reads, the same hunks.
    Aligned held = alignFiles(before, after, ~std::uint64_t{0}, true);
    EXPECT_EQ(hunksText(held.hunks), hunksText(result.hunks)) << name;
  }
}

// A file that holds fewer bytes than its size says stops the alignment,
// telling which file and no system error.
TEST(Align, ShortFileFails) {
  struct Case {
    const char* name;
    std::size_t held, told;
  };
  const Case cases[] = {
      {"short in the first block", 1000, 2000},
      {"short after a block", 3 * mib, 3 * mib + 1},
  };
  for (const Case& c : cases) {
    std::string before = randomBytes(c.held, 1);
    std::string after = before + randomBytes(c.told - c.held, 2);
    Aligned result = alignFiles(before, after, c.told);
    EXPECT_TRUE(result.failed) << c.name;
    EXPECT_TRUE(result.failedBefore) << c.name;
    EXPECT_EQ(result.error, 0) << c.name;
  }
}

}  // namespace
}  // namespace tavlorn
