// End-to-end runs of tavlorn-find: every hit found (at the edges, across the
// read blocks, overlapping, through masks and ranges), the lines exactly as
// `tavlorn -nl -w W` lays them out, the round trip through tavlorn-patch,
// and the trouble: bad patterns and options, unreadable files, lost output.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/companion_texts.h"
#include "support/run_tool.h"
#include "support/temp_files.h"
#include "version.h"

namespace tavlorn_test {
namespace {

class Find : public FolderTest {
 protected:
  // The lines of `tavlorn -nl -w W FILE`, each with its line end.
  std::vector<std::string> dumpLines(const std::string& file, int width) {
    RunResult dump = tavlorn({"-nl", "-w" + std::to_string(width), file});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    std::vector<std::string> lines;
    std::istringstream in(dump.out);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line + "\n");
    }
    return lines;
  }
};

std::string hex8(std::uint64_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "%08llX",
                static_cast<unsigned long long>(offset));
  return text;
}

// Where `needle` starts in `hay`, overlapping starts too.
std::vector<std::uint64_t> naiveHits(const std::string& hay,
                                     const std::string& needle) {
  std::vector<std::uint64_t> hits;
  for (std::size_t at = hay.find(needle); at != std::string::npos;
       at = hay.find(needle, at + 1))
    hits.push_back(at);
  return hits;
}

// --offsets on small data: the edges, overlaps, masks, text, several
// patterns, ranges and the counting options.
TEST_F(Find, HitsTable) {
  struct Row {
    const char* name;
    std::string data;
    std::vector<std::string> args;
    std::string out;
    int code;
    bool utf8Arguments = true;  // Windows passes arguments as UTF-16
  };
  const std::string mixed = "GLIBC glibc GlIbC \xC7LIBC \xE9T\xE9 \xC9T\xC9";
  const Row rows[] = {
      {"AtOffsetZero",
       std::string("MZ\x90\0\0\0", 6),
       {"4D5A"},
       "00000000\n",
       0},
      {"AtTheEnd", "xxxxEND", {"-t", "END"}, "00000004\n", 0},
      {"LowerCaseAndBlanks",
       "\x4d\x5a\x4d\x5a",
       {"4d 5A"},
       "00000000\n00000002\n",
       0},
      {"Overlapping", "\xAA\xAA\xAA", {"AA AA"}, "00000000\n00000001\n", 0},
      {"HighNibbleFixed",
       "\x40\x4F\x50\x4A",
       {"4?"},
       "00000000\n00000001\n00000003\n",
       0},
      {"LowNibbleFixed",
       "\x0A\x1A\x1B\xFA",
       {"?A"},
       "00000000\n00000001\n00000003\n",
       0},
      {"AnyByteBetween",
       "\x01\x02\x03\x01\x09\x03\x01\x03",
       {"01 ?? 03"},
       "00000000\n00000003\n",
       0},
      {"TextCaseSensitive", mixed, {"-t", "glibc"}, "00000006\n", 0},
      {"TextCaseInsensitive",
       mixed,
       {"-i", "-t", "glibc"},
       "00000000\n00000006\n0000000C\n",
       0},
      // Above 0x7F nothing is a letter: 0xE9 never matches 0xC9.
      {"HighBytesLeftAlone",
       mixed,
       {"-i", "-t", "\xE9t\xE9"},
       "00000018\n",
       0,
       false},
      {"SeveralPatterns",
       "ABAB",
       {"-e", "41", "-t", "AB"},
       "00000000 1\n00000000 2\n00000002 1\n00000002 2\n",
       0},
      {"RangeHoldsWholeHits",
       "AAAAAAAA",
       {"--from=2", "--to=6", "41 41"},
       "00000002\n00000003\n00000004\n",
       0},
      {"RangeInHexWithH",
       "AAAAAAAAAAAAAAAAAAAA",
       {"--from=0x10", "--to=12h", "41"},
       "00000010\n00000011\n",
       0},
      {"NotFound", "AAAA", {"42"}, "", 1},
      {"MaxCount", "AAAA", {"-m", "2", "41"}, "00000000\n00000001\n", 0},
      {"MaxCountZero", "AAAA", {"-m0", "41"}, "", 1},
  };
  for (const Row& row : rows) {
    // Bytes that are no UTF-8 do not survive the trip through UTF-16.
    if (!row.utf8Arguments && underEmulator()) continue;
    writeFile(path("t.bin"), row.data);
    std::vector<std::string> args = {"--offsets"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    args.push_back("t.bin");
    RunResult result = find(args);
    EXPECT_EQ(result.exitCode, row.code) << row.name << ": " << result.err;
    EXPECT_EQ(result.out, withLineEnds(row.out)) << row.name;
    EXPECT_EQ(result.err, "") << row.name;
  }
}

// The range holds whole hits also where its last line reaches past it.
TEST_F(Find, RangeInLines) {
  writeFile(path("t.bin"), "AAAAAAAAAA");
  RunResult result = find({"--from=1", "--to=6", "-w8", "41 41", "t.bin"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            withLineEnds("# t.bin: 00000001h 00000002h 00000003h 00000004h\n"
                         "00000000h: 41 41 41 41 41 41 41 41 AAAAAAAA\n"));
}

TEST_F(Find, CountAndQuiet) {
  writeFile(path("a.bin"), "AAAA");
  writeFile(path("b.bin"), "BBBB");
  RunResult count = find({"-c", "41", "a.bin"});
  EXPECT_EQ(count.exitCode, 0);
  EXPECT_EQ(count.out, withLineEnds("4\n"));
  RunResult both = find({"-c", "-m3", "41", "a.bin", "b.bin"});
  EXPECT_EQ(both.exitCode, 0);
  // FILE:COUNT, as grep writes it.
  EXPECT_EQ(both.out, withLineEnds("a.bin:3\nb.bin:0\n"));
  RunResult quiet = find({"-q", "41", "b.bin", "a.bin"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out, "");
  RunResult none = find({"-q", "43", "b.bin", "a.bin"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, "");
}

// Hits that straddle the program's read blocks (256 KiB) are found, as are
// the hits at both ends, and the lines around them come out whole.
// A group on the last lines of a read block stays open for a hit that
// starts on the line right after them, in the next block: one group, one
// comment, as the hits were in one block.
TEST_F(Find, GroupWaitsAcrossTheReadBlock) {
  std::string data(512 * 1024, '.');
  data.replace(0x3FFE0, 2, "AB");
  data.replace(0x3FFFF, 2, "AB");
  writeFile(path("edge.bin"), data);
  RunResult r = find({"-t", "AB", "edge.bin"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string dots = "2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E ";
  EXPECT_EQ(r.out, withLineEnds("# edge.bin: 0003FFE0h 0003FFFFh\n"
                                "0003FFE0h: 41 42 " +
                                dots +
                                "AB..............\n"
                                "0003FFF0h: 2E " +
                                dots +
                                "41 ...............A\n"
                                "00040000h: 42 2E " +
                                dots + "B...............\n"));
}

TEST_F(Find, HitsAcrossReadBlocks) {
  std::mt19937 random(5);
  std::string data(3 * 256 * 1024 + 100, '\0');
  for (char& c : data) c = static_cast<char>(random() % 200);
  const std::string needle = "\xDE\xAD\xBE\xEF\xF1";
  const std::size_t places[] = {0,           0x3FFFE,        0x3FFFF,
                                0x40000 - 4, 0x80000 - 1,    0x80000 - 4,
                                0xC0000 - 2, data.size() - 5};
  for (std::size_t at : places) data.replace(at, needle.size(), needle);
  writeFile(path("big.bin"), data);
  std::string want;
  for (std::uint64_t at : naiveHits(data, needle)) want += hex8(at) + "\n";
  ASSERT_GE(want.size(), 5 * 9u);
  RunResult result = find({"--offsets", "DE AD BE EF F1", "big.bin"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, withLineEnds(want));
  // The same through a nibble mask and as text, which take other paths.
  RunResult masked = find({"--offsets", "DE AD B? EF F1", "big.bin"});
  EXPECT_EQ(masked.out, withLineEnds(want));
  if (!underEmulator()) {  // no UTF-8: it cannot be an argument on Windows
    RunResult text = find({"--offsets", "-t", needle, "big.bin"});
    EXPECT_EQ(text.out, withLineEnds(want));
  }

  // Lines at the boundaries with context, as tavlorn shows them.
  std::vector<std::string> lines = dumpLines("big.bin", 16);
  RunResult shown =
      find({"-C2", "--from=3FFF0", "--to=40010", "DE AD BE EF", "big.bin"});
  std::string expected = "# big.bin:";
  for (std::uint64_t at : naiveHits(data, "\xDE\xAD\xBE\xEF"))
    if (at >= 0x3FFF0 && at + 4 <= 0x40010) expected += " " + hex8(at) + "h";
  expected += "\n";
  for (std::size_t line = 0x3FFF0 / 16; line <= 0x40000 / 16; ++line)
    expected += lines[line];
  EXPECT_EQ(shown.out, withLineEnds(expected));
}

// A reference for the groups: every hit's lines with the context around
// them, runs of lines in a row made one group, named by the hits that start
// in it. (Good while no group reaches 16 hits.)
std::string referenceGroups(const std::vector<std::string>& lines,
                            const std::vector<std::uint64_t>& hits,
                            std::size_t length, int width, int context,
                            const std::string& name) {
  std::set<std::uint64_t> shown;
  std::uint64_t count = lines.size();
  for (std::uint64_t hit : hits) {
    std::int64_t first = static_cast<std::int64_t>(hit / width) - context;
    std::uint64_t last = (hit + length - 1) / width + context;
    for (std::int64_t l = first < 0 ? 0 : first;
         l <= static_cast<std::int64_t>(last) &&
         l < static_cast<std::int64_t>(count);
         ++l)
      shown.insert(static_cast<std::uint64_t>(l));
  }
  std::string out;
  for (auto it = shown.begin(); it != shown.end();) {
    std::uint64_t first = *it, last = first;
    auto end = it;
    while (end != shown.end() && *end == last) {
      ++end;
      ++last;
    }
    out += "# " + name + ":";
    for (std::uint64_t hit : hits)
      if (hit / width >= first && hit / width < last)
        out += " " + hex8(hit) + "h";
    out += "\n";
    for (std::uint64_t l = first; l < last; ++l) out += lines[l];
    it = end;
  }
  return out;
}

// The lines are tavlorn's own, byte for byte, for many widths and contexts:
// the file's grid from 0, the padded last line, the sole short line of a
// small file.
TEST_F(Find, LinesAsTavlornLaysThemOut) {
  struct Data {
    const char* name;
    std::string bytes;
    std::string needle;
  };
  std::string spread(300, '.');
  for (std::size_t at : {0u, 17u, 40u, 41u, 150u, 296u})
    spread.replace(at, 3, "XyZ");
  const Data files[] = {
      {"ex.bin", exampleBytes(), "\x0D\x0A"},
      {"ex2.bin", exampleBytes(), "D"},
      {"spread.bin", spread, "XyZ"},
      {"small.bin", "abcab", "ab"},
      {"all.bin", byteRun(0, 256), std::string("\x0F\x10", 2)},
  };
  for (const Data& file : files) {
    writeFile(path(file.name), file.bytes);
    std::string hex;
    for (unsigned char c : file.needle) hex += hex8(c).substr(6) + " ";
    for (int width : {1, 3, 7, 16, 100}) {
      std::vector<std::string> lines = dumpLines(file.name, width);
      for (int context : {0, 1, 3}) {
        std::string label = std::string(file.name) + " -w" +
                            std::to_string(width) + " -C" +
                            std::to_string(context);
        RunResult result = find({"-w", std::to_string(width), "-C",
                                 std::to_string(context), hex, file.name});
        EXPECT_EQ(result.exitCode, 0) << label << result.err;
        EXPECT_EQ(result.out,
                  withLineEnds(referenceGroups(
                      lines, naiveHits(file.bytes, file.needle),
                      file.needle.size(), width, context, file.name)))
            << label;
      }
    }
  }
}

// Lines shared by neighbouring hits come once, within one group; a group
// that names 16 hits goes on as a new group (hits that start on its last
// hit's line still join it), and a hit's last lines may open the next.
TEST_F(Find, SharedLinesAndFullGroups) {
  writeFile(path("a.bin"), std::string(40, 'A'));
  RunResult result = find({"-w", "8", "41 41 41 41 41 41 41 41", "a.bin"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            withLineEnds("# a.bin: 00000000h 00000001h 00000002h 00000003h "
                         "00000004h 00000005h 00000006h 00000007h 00000008h "
                         "00000009h 0000000Ah 0000000Bh 0000000Ch 0000000Dh "
                         "0000000Eh 0000000Fh\n"
                         "00000000h: 41 41 41 41 41 41 41 41 AAAAAAAA\n"
                         "00000008h: 41 41 41 41 41 41 41 41 AAAAAAAA\n"
                         "# a.bin: 00000010h 00000011h 00000012h 00000013h "
                         "00000014h 00000015h 00000016h 00000017h 00000018h "
                         "00000019h 0000001Ah 0000001Bh 0000001Ch 0000001Dh "
                         "0000001Eh 0000001Fh\n"
                         "00000010h: 41 41 41 41 41 41 41 41 AAAAAAAA\n"
                         "00000018h: 41 41 41 41 41 41 41 41 AAAAAAAA\n"
                         "# a.bin: 00000020h\n"
                         "00000020h: 41 41 41 41 41 41 41 41 AAAAAAAA\n"));
  // With context, the same lines, each once.
  RunResult context =
      find({"-w", "8", "-C", "5", "41 41 41 41 41 41 41 41", "a.bin"});
  EXPECT_EQ(context.out, result.out);
}

// Many hits on one line (several patterns at every offset) stay within the
// group's room; a long hit's lines all print, also past a group that fills
// up; comment lines list at most 32 offsets, and every output applies with
// tavlorn-patch, also one whose comment names a very long path.
TEST_F(Find, ManyHitsAndLongHits) {
  writeFile(path("z.bin"), std::string(4096, '\0'));
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::size_t dumpLines;
  };
  const std::vector<std::string> eight = {"-e", "00", "-e", "00", "-e",   "00",
                                          "-e", "00", "-e", "00", "-e",   "00",
                                          "-e", "00", "-e", "00", "z.bin"};
  const Row rows[] = {
      {"two patterns, 100 a line",
       {"-w", "100", "-e", "00", "-e", "00 00", "z.bin"},
       41},
      {"eight at every offset", eight, 256},
  };
  for (const Row& r : rows) {
    RunResult result = find(r.args);
    EXPECT_EQ(result.exitCode, 0) << r.name << result.err;
    EXPECT_EQ(result.out.find('\0'), std::string::npos) << r.name;
    std::size_t lines = 0, at = 0;
    while (at < result.out.size()) {
      std::size_t end = result.out.find('\n', at);
      std::string line = result.out.substr(at, end - at);
      EXPECT_LE(line.size(), 1024u) << r.name;
      if (line[0] != '#') ++lines;
      at = end + 1;
    }
    EXPECT_EQ(lines, r.dumpLines) << r.name;
    EXPECT_NE(result.out.find(" more" + lineEnd()), std::string::npos)
        << r.name;
    writeFile(path("out.txt"), result.out);
    EXPECT_EQ(patch({"--check", "z.bin", "out.txt"}).exitCode, 0) << r.name;
  }

  // An 80-byte hit over five lines, then 16 short ones that fill its group:
  // the next group prints the long hit's last lines.
  writeFile(path("long.bin"),
            "A" + std::string(16, 'B') + std::string(100, '.'));
  std::string masked = "41";
  for (int i = 0; i < 79; ++i) masked += " ??";
  RunResult longHit = find({"-e", masked, "-e", "42", "long.bin"});
  EXPECT_EQ(longHit.exitCode, 0);
  const std::string dots =
      "2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E ................\n";
  std::string comment = "# long.bin: 00000000h(1)";
  for (int i = 1; i < 16; ++i)
    comment += std::string(" 0000000") + "0123456789ABCDEF"[i] + "h(2)";
  EXPECT_EQ(longHit.out,
            withLineEnds(comment + "\n" +
                         "00000000h: 41 42 42 42 42 42 42 42 42 42 42 42 42 42 "
                         "42 42 ABBBBBBBBBBBBBBB\n"
                         "# long.bin: 00000010h(2)\n"
                         "00000010h: 42 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E "
                         "2E 2E B...............\n"
                         "00000020h: " +
                         dots + "00000030h: " + dots + "00000040h: " + dots));

  if (underEmulator()) return;
  // A path of 1,200 bytes in the comment line.
  std::string deep = dir_;
  while (deep.size() < 1200) {
    deep += "/" + std::string(100, 'd');
    mkdir(deep.c_str(), 0755);
  }
  writeFile(deep + "/f.bin", "find me");
  RunResult far = find({"-t", "me", deep + "/f.bin"});
  EXPECT_EQ(far.exitCode, 0) << far.err;
  writeFile(path("far.txt"), far.out);
  RunResult applied = patch({"--check", deep + "/f.bin", "far.txt"});
  EXPECT_EQ(applied.exitCode, 0) << applied.err;
}

// Several patterns, many on each line, in data made of few bytes: every
// hit is where the plain comparison finds it, every line that holds part of
// one is printed as tavlorn lays it out, and tavlorn-patch takes the whole
// output back unchanged.
TEST_F(Find, SeveralPatternsOnEveryLine) {
  std::mt19937 random(21);
  std::string zeros(10000, '\0');
  std::string periodic;
  while (periodic.size() < 10000) periodic += "\x01\x02\x01\x03\x01\x02";
  std::string mixed;
  for (int i = 0; i < 10000; ++i) mixed += "\x00\x41\x42"[random() % 3];
  struct Data {
    const char* name;
    const std::string* bytes;
  } data[] = {{"zeros", &zeros}, {"periodic", &periodic}, {"mixed", &mixed}};
  for (const Data& d : data) {
    writeFile(path("d.bin"), *d.bytes);
    for (int width : {1, 7, 16, 100}) {
      std::vector<std::string> lines = dumpLines("d.bin", width);
      for (std::size_t count : {1u, 3u, 8u, 64u}) {
        // Patterns cut from the data, some bytes left open.
        std::vector<std::string> args = {"-w", std::to_string(width)};
        std::vector<std::vector<int>> patterns;  // -1: any byte
        for (std::size_t k = 0; k < count; ++k) {
          std::size_t n = 1 + random() % 40;
          std::size_t at = random() % (d.bytes->size() - n);
          std::string hex;
          std::vector<int> bytes;
          for (std::size_t i = 0; i < n; ++i) {
            int b = static_cast<unsigned char>((*d.bytes)[at + i]);
            if (i > 0 && random() % 6 == 0) b = -1;
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02X ", b & 0xFF);
            hex += b < 0 ? "?? " : pair;
            bytes.push_back(b);
          }
          patterns.push_back(bytes);
          args.push_back("-e");
          args.push_back(hex);
        }
        args.push_back("d.bin");
        std::string label = std::string(d.name) + " -w " +
                            std::to_string(width) + " patterns " +
                            std::to_string(count);
        // The reference: a start where every fixed byte matches.
        std::set<std::size_t> wanted;  // the lines a hit touches
        std::string offsets;
        for (std::size_t at = 0; at < d.bytes->size(); ++at)
          for (std::size_t k = 0; k < count; ++k) {
            const std::vector<int>& bytes = patterns[k];
            std::size_t n = bytes.size();
            if (at + n > d.bytes->size()) continue;
            bool match = true;
            for (std::size_t i = 0; i < n && match; ++i)
              match = bytes[i] < 0 || bytes[i] == static_cast<unsigned char>(
                                                      (*d.bytes)[at + i]);
            if (!match) continue;
            offsets += hex8(at) +
                       (count > 1 ? " " + std::to_string(k + 1) : "") + "\n";
            for (std::size_t l = at / width; l <= (at + n - 1) / width; ++l)
              wanted.insert(l);
          }
        std::vector<std::string> offsetArgs = args;
        offsetArgs.insert(offsetArgs.begin(), "--offsets");
        RunResult listed = find(offsetArgs);
        EXPECT_EQ(listed.out, withLineEnds(offsets)) << label;

        RunResult shown = find(args);
        ASSERT_EQ(shown.exitCode, 0) << label << shown.err;
        std::set<std::size_t> printed;
        std::istringstream in(shown.out);
        for (std::string line; std::getline(in, line);) {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          EXPECT_LE(line.size(), 1024u) << label;
          if (line.empty() || line[0] == '#') continue;
          std::size_t index = std::stoull(line, nullptr, 16) / width;
          ASSERT_LT(index, lines.size()) << label;
          EXPECT_EQ(line + "\n", lines[index]) << label;
          printed.insert(index);
        }
        EXPECT_EQ(printed, wanted) << label;
        writeFile(path("out.txt"), shown.out);
        RunResult back = patch({"--check", "d.bin", "out.txt"});
        EXPECT_EQ(back.exitCode, 0) << label << back.err;
      }
    }
  }
}

// find, edit the hit's bytes in its lines, tavlorn-patch: the file holds the
// edit and nothing else.
TEST_F(Find, RoundTripThroughPatch) {
  std::string data = byteRun(0, 256) + "key=1234;" + byteRun(0, 103) + "key=";
  for (int width : {4, 16}) {
    writeFile(path("f.bin"), data);
    RunResult found =
        find({"-C1", "-w", std::to_string(width), "-t", "key=", "f.bin"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    // Every "key=" becomes "KEY!": pairs and characters alike.
    std::string edited = found.out;
    for (std::string from : {std::string("6B 65 79 3D"), std::string("key=")}) {
      std::string to = from[0] == '6' ? "4B 45 59 21" : "KEY!";
      for (std::size_t at = edited.find(from); at != std::string::npos;
           at = edited.find(from, at + 1))
        edited.replace(at, from.size(), to);
    }
    // Only where the hit lies whole in one line; the widths keep it so.
    writeFile(path("hits.txt"), edited);
    RunResult patched = patch({"f.bin", "hits.txt"});
    EXPECT_EQ(patched.exitCode, 0) << width << patched.err;
    std::string want = data;
    for (std::uint64_t at : naiveHits(data, "key="))
      want.replace(at, 4, "KEY!");
    EXPECT_EQ(readFile(path("f.bin")), want) << width;
  }
}

// The edit applies where the hit spans lines too, and the unchanged
// context lines are written back as they were.
TEST_F(Find, RoundTripAcrossLines) {
  std::string data = std::string(30, 'x') + "\x11\x22\x33\x44" + "yyyy";
  writeFile(path("f.bin"), data);
  RunResult found = find({"-w", "32", "-C", "1", "11 22 33 44", "f.bin"});
  ASSERT_EQ(found.exitCode, 0);
  std::vector<std::string> lines = dumpLines("f.bin", 32);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(found.out,
            withLineEnds("# f.bin: 0000001Eh\n" + lines[0] + lines[1]));
  std::string edited = found.out;
  edited.replace(edited.find("11 22 x"), 5, "AA BB");
  edited.replace(edited.find(".\""), 2, "\xAA\xBB");
  edited.replace(edited.find("33 44"), 5, "CC DD");
  edited.replace(edited.find("3Dyyyy"), 2, "\xCC\xDD");
  writeFile(path("hits.txt"), edited);
  RunResult patched = patch({"f.bin", "hits.txt"});
  EXPECT_EQ(patched.exitCode, 0) << patched.err;
  EXPECT_EQ(readFile(path("f.bin")),
            std::string(30, 'x') + "\xAA\xBB\xCC\xDD" + "yyyy");
}

TEST_F(Find, BadPatterns) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const Row rows[] = {
      {"NotHex",
       {"4G"},
       "tavlorn-find: pattern '4G': column 2: not a hexadecimal digit, ? or "
       "blank\n"},
      {"EmptyText",
       {"-t", ""},
       "tavlorn-find: text '': empty: it would "
       "match anywhere\n"},
      {"TooLong",
       {std::string(2 * 4097, 'A')},
       "tavlorn-find: pattern '" + std::string(2 * 4097, 'A') +
           "': longer than 4096 bytes\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = row.args;
    args.push_back("ten.bin");
    RunResult result = find(args);
    EXPECT_EQ(result.exitCode, 2) << row.name;
    EXPECT_EQ(result.out, "") << row.name;
    EXPECT_EQ(result.err, withLineEnds(row.err)) << row.name;
  }
  // The longest pattern is taken.
  writeFile(path("long.bin"), std::string(4096, 'A'));
  RunResult longest =
      find({"-c", std::string(2 * 4096, '?') + "41", "long.bin"});
  EXPECT_EQ(longest.exitCode, 2);
  RunResult fits = find({"-c", std::string(2 * 4095, '?') + "41", "long.bin"});
  EXPECT_EQ(fits.exitCode, 0) << fits.err;
  EXPECT_EQ(fits.out, withLineEnds("1\n"));
}

TEST_F(Find, BadOptions) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string problem;
  };
  const Row rows[] = {
      {"InvalidShort", {"-z", "41"}, "invalid option -- 'z'"},
      {"MissingLongValue",
       {"41", "--width"},
       "option '--width' requires an argument"},
      {"WidthZero", {"-w0", "41"}, "the width is a number from 1 to 100: 0"},
      {"NoPattern", {}, "PATTERN is missing"},
  };
  for (const Row& row : rows) {
    RunResult result = find(row.args);
    EXPECT_EQ(result.exitCode, 2) << row.name;
    EXPECT_EQ(result.out, "") << row.name;
    EXPECT_EQ(result.err, withLineEnds(findUsage(row.problem))) << row.name;
  }
  RunResult version = find({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, withLineEnds("tavlorn-find (" TAVLORN_PRODUCT_NAME
                                      ") " TAVLORN_VERSION_TEXT "\n"));
  RunResult help = find({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind(withLineEnds("Usage: tavlorn-find [OPTION]..."), 0),
            0u);
}

// A FILE that cannot be read is named with its cause; the run goes on, and
// ends with 2.
TEST_F(Find, UnreadableFileAmongSeveral) {
  writeFile(path("a.bin"), "xAx");
  writeFile(path("b.bin"), "AA");
  RunResult result = find({"41", "a.bin", "missing.bin", "sub", "b.bin"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, withLineEnds("# a.bin: 00000001h\n"
                                     "00000000h: 78 41 78 xAx\n"
                                     "# b.bin: 00000000h 00000001h\n"
                                     "00000000h: 41 41 AA\n"));
  // The system's own words for a missing file differ between systems.
  std::string missing = "No such file or directory";
  if (underEmulator())
    missing = result.err.substr(27, result.err.find(lineEnd()) - 27);
  EXPECT_NE(missing, "");
  // A folder: the system's words, where it has some.
  const std::string folder =
      platformWord() == "Win32" ? "is a folder" : "Is a directory";
  EXPECT_EQ(result.err, withLineEnds("tavlorn-find: missing.bin: " + missing +
                                     "\ntavlorn-find: sub: " + folder + "\n"));
  RunResult counted = find({"-c", "41", "missing.bin", "b.bin"});
  EXPECT_EQ(counted.exitCode, 2);
  EXPECT_EQ(counted.out, withLineEnds("b.bin:2\n"));
  RunResult none = find({"42", "missing.bin", "b.bin"});
  EXPECT_EQ(none.exitCode, 2);
}

// Standard input, named "-" or by no FILE at all, from a pipe; a range
// start is reached by reading past it.
TEST_F(Find, StandardInput) {
  options_.stdinFromPipe = true;
  options_.stdinText = std::string(70000, 'x') + "NEEDLE" + "x";
  RunResult named = find({"--offsets", "-t", "NEEDLE", "-"});
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(named.out, withLineEnds("00011170\n"));
  RunResult none = find({"-t", "NEEDLE", "--from=11100"});
  EXPECT_EQ(none.exitCode, 0) << none.err;
  EXPECT_EQ(none.out, withLineEnds("# -: 00011170h\n"
                                   "00011170h: 4E 45 45 44 4C 45 78 " +
                                   std::string(3 * 9, ' ') + "NEEDLEx\n"));
}

// A file that says it is empty and yet holds bytes (those of /proc) is read
// to its end: here the run's own arguments, "args" twice.
TEST_F(Find, FileThatSaysItIsEmpty) {
  if (underEmulator()) GTEST_SKIP() << "/proc is Linux's";
  ASSERT_EQ(symlink("/proc/self/cmdline", path("args").c_str()), 0);
  RunResult counted = find({"-c", "-t", "args", "args"});
  EXPECT_EQ(counted.exitCode, 0) << counted.err;
  EXPECT_EQ(counted.out, "2\n");
  RunResult empty = find({"-t", "args", "empty.bin"});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.out, "");
}

// Offsets past 4 GiB: nine digits, as tavlorn shows the same file.
TEST_F(Find, PastFourGib) {
  makeSparse("huge.bin", 0x140000000LL, 0x100000003LL,
             "\x7F"
             "ELF");
  RunResult result =
      find({"--from=FFFFFF00", "--to=100000100", "7F 45 4C 46", "huge.bin"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            withLineEnds("# huge.bin: 100000003h\n"
                         "100000000h: 00 00 00 7F 45 4C 46 00 00 00 00 00 00 "
                         "00 00 00 ...\x7F"
                         "ELF.........\n"));
  RunResult offsets = find(
      {"--offsets", "--from=100000000", "--to=100000010", "45 4C", "huge.bin"});
  EXPECT_EQ(offsets.out, withLineEnds("100000004\n"));
}

// Names that could break a line or read as two go in double quotes.
TEST_F(Find, QuotedNames) {
  struct Row {
    std::string name;
    std::string shown;
    bool unixOnly;
  };
  const Row rows[] = {
      {"plain-\xC3\xA9.bin", "plain-\xC3\xA9.bin", false},
      {"a b.bin", "\"a b.bin\"", false},
      {"line\nfeed.bin", "\"line\\nfeed.bin\"", true},
      {"tab\t\x01\x7F.bin", "\"tab\\t\\x01\\x7F.bin\"", true},
      {"q\"b\\s.bin", "\"q\\\"b\\\\s.bin\"", true},
  };
  for (const Row& row : rows) {
    if (row.unixOnly && underEmulator()) continue;
    writeFile(path(row.name), "A");
    RunResult result = find({"41", row.name});
    EXPECT_EQ(result.exitCode, 0) << row.shown;
    EXPECT_EQ(result.out,
              withLineEnds("# " + row.shown + ": 00000000h\n00000000h: 41 A\n"))
        << row.shown;
    RunResult several = find({"--offsets", "41", row.name, row.name});
    EXPECT_EQ(several.out, withLineEnds(row.shown + ":00000000\n" + row.shown +
                                        ":00000000\n"))
        << row.shown;
  }
  // An empty name is shown as one, not as nothing.
  RunResult empty = find({"41", ""});
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_EQ(empty.err.substr(0, 18), "tavlorn-find: \"\": ") << empty.err;
}

TEST_F(Find, Colour) {
  writeFile(path("c.bin"), "xABx");
  RunResult result = find({"--color=always", "41 42", "c.bin"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            withLineEnds("\x1b[36m# c.bin: 00000001h\x1b[0m\n"
                         "00000000h: 78 \x1b[1;31m41\x1b[0m \x1b[1;31m42\x1b[0m"
                         " 78 x\x1b[1;31mA\x1b[0m\x1b[1;31mB\x1b[0mx\n"));
  RunResult never = find({"--color=never", "41 42", "c.bin"});
  EXPECT_EQ(never.out,
            withLineEnds("# c.bin: 00000001h\n00000000h: 78 41 42 78 xABx\n"));
  if (underEmulator()) return;  // a Unix terminal is no Windows console
  options_.stdoutMode = StdoutMode::terminal;
  RunResult terminal = find({"41 42", "c.bin"});
  EXPECT_EQ(terminal.out.find("\x1b[1;31m41"), 42u) << terminal.out;
  options_.environment = {"NO_COLOR=1"};
  RunResult noColor = find({"41 42", "c.bin"});
  EXPECT_EQ(noColor.out, "# c.bin: 00000001h\n00000000h: 78 41 42 78 xABx\n");
}

// Output that cannot be written is trouble with its cause; a reader that
// went away ends the run at once, quietly.
TEST_F(Find, LostOutput) {
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "needle..";
  writeFile(path("many.bin"), many);
  {
    RunOptions saved = options_;
    options_.stdoutMode = StdoutMode::closeEarly;
    options_.closeAfter = 100;
    RunResult gone = find({"-t", "needle", "many.bin"});
    EXPECT_EQ(gone.err, "");
    EXPECT_EQ(gone.exitCode, 0);
    options_ = saved;
  }
  if (underEmulator()) GTEST_SKIP() << "no /dev/full or closed stream there";
  options_.stdoutMode = StdoutMode::toFile;
  options_.stdoutPath = "/dev/full";
  RunResult full = find({"-t", "needle", "many.bin"});
  EXPECT_EQ(full.exitCode, 2);
  EXPECT_EQ(full.err,
            "tavlorn-find: standard output: No space left on device\n");
  RunResult small = find({"-c", "-t", "needle", "many.bin"});
  EXPECT_EQ(small.exitCode, 2);
  EXPECT_EQ(small.err,
            "tavlorn-find: standard output: No space left on device\n");
  options_.stdoutMode = StdoutMode::closed;
  RunResult closed = find({"-t", "needle", "many.bin"});
  EXPECT_EQ(closed.exitCode, 2);
  EXPECT_NE(closed.err, "");
}

}  // namespace
}  // namespace tavlorn_test
