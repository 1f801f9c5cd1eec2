// End-to-end runs of tavlorn-patch under hostile use: dumps whose character
// column looks like pairs, dumps that change between the passes, files
// swapped under the run, and the other ways a patch could write what it did
// not check.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

using PatchHostile = FolderTest;

// Partial dumps of text that looks like hex (digits, A to F, blanks), laid
// out with random widths and ranges, applied unedited: the file keeps every
// byte, with or without the check of the characters, or the dump is refused
// as ambiguous. A diff of the file against itself checks the same way.
TEST_F(PatchHostile, HexLookingTextNeverChangesTheFile) {
  std::mt19937 pick(18);
  const char alphabet[] = "0123456789ABCDEFabcdef    ";
  int applied = 0;
  for (int round = 0; round < 40; ++round) {
    std::string text;
    std::size_t size = 8 + pick() % 120;
    for (std::size_t i = 0; i < size; ++i)
      text += alphabet[pick() % (sizeof alphabet - 1)];
    writeFile(path("f.bin"), text);
    std::size_t start = pick() % size;
    std::vector<std::string> args = {
        "-w" + std::to_string(1 + pick() % 12), "-S" + std::to_string(start),
        "-L" + std::to_string(1 + pick() % (size - start))};
    if (start == 0) args.erase(args.begin() + 1);
    dumpWith(args, "f.bin", "d.txt");
    // The same lines as a diff that keeps them: every "-" line must hold.
    std::string dump = readFile(path("d.txt")), diff;
    for (std::size_t from = 0, end; (end = dump.find('\n', from)) != dump.npos;
         from = end + 1) {
      std::string line = dump.substr(from, end + 1 - from);
      diff += "-" + line + "+" + line;
    }
    writeFile(path("diff.txt"), diff);
    const std::vector<std::vector<std::string>> runs = {
        {"--no-text-check", "f.bin", "d.txt"},
        {"--with-text", "f.bin", "d.txt"},
        {"--check", "--no-text-check", "f.bin", "d.txt"},
        {"--no-text-check", "f.bin", "diff.txt"}};
    for (const std::vector<std::string>& run : runs) {
      RunResult r = patch(run);
      std::string label = text + " " + args[0] + " " + run[0] + " " + run[2];
      EXPECT_EQ(readFile(path("f.bin")), text) << label;
      if (r.exitCode == 0) {
        ++applied;
        continue;
      }
      EXPECT_EQ(r.exitCode, 2) << label << r.err;
      bool ambiguous = r.err.find("two ways") != std::string::npos ||
                       r.err.find("with and without the character column") !=
                           std::string::npos;
      EXPECT_TRUE(ambiguous) << label << r.err;
    }
  }
  // Most dumps have a line that settles the reading.
  EXPECT_GT(applied, 80);
}

TEST_F(PatchHostile, LinesThatReadTwoWaysAreRefused) {
  struct Row {
    const char* name;
    std::vector<std::string> flags;
    std::string dump;
    int code;
    std::string after;  // new.bin's bytes when the code is 0
    std::string err;
  };
  const Row rows[] = {
      // Bytes 01 01 dumped with -r1: "01 01 11" is also 01 01 11 with its
      // three blanks taken, and nothing in the dump tells.
      {"ControlBytesShownAsDigits",
       {},
       "00000000h: 01 01 11\n",
       2,
       "",
       "tavlorn-patch: d.txt:1: reads with and without the character "
       "column, as other bytes: say --hex-only or --with-text\n"},
      {"SettledByAnotherLine",
       {},
       "00000000h: 01 01 11\n00000002h: 41 47 AG\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:12: the character column can be read two "
       "ways\n"},
      {"SaidHexOnly",
       {"--hex-only"},
       "00000000h: 01 01 11\n",
       0,
       std::string("\1\1\x11", 3),
       ""},
      {"KnownReplacement",
       {},
       "00000000h: 01 47 1G\n00000002h: 01 01 11\n",
       0,
       std::string("\1G\1\1", 4),
       ""},
      // The pairs edited, the column left showing the old bytes "Da", which
      // could be one more pair: refused, not written as three bytes.
      {"EditedPairsUnderNoTextCheck",
       {"--no-text-check"},
       "00000000h: 45 61 Da\n",
       2,
       "",
       "tavlorn-patch: d.txt:1: reads with and without the character "
       "column, as other bytes: say --hex-only or --with-text\n"},
      {"EditedPairsSettledByAnotherLine",
       {"--no-text-check"},
       "00000000h: 45 61 Da\n00000002h: 41 47 AG\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:12: the character column can be read two "
       "ways\n"},
  };
  for (const Row& r : rows) {
    writeFile(path("d.txt"), r.dump);
    std::vector<std::string> args = r.flags;
    args.push_back("new.bin");
    args.push_back("d.txt");
    RunResult result = patch(args);
    EXPECT_EQ(result.exitCode, r.code) << r.name << result.err;
    EXPECT_EQ(result.err, withLineEnds(r.err)) << r.name;
    if (r.code == 0) {
      EXPECT_EQ(readFile(path("new.bin")), r.after) << r.name;
    } else {
      EXPECT_FALSE(fileExists(path("new.bin"))) << r.name;
    }
    removeTree(path("new.bin"));
  }
}

}  // namespace
}  // namespace tavlorn_test
