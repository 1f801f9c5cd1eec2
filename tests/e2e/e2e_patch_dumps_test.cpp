// End-to-end runs of tavlorn-patch on dump texts: what each text writes, or
// the message with its line and column, and FILE untouched on a refusal.
#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

class PatchDump : public FolderTest {
 protected:
  // tavlorn-patch with `flags`, then FILE and the dump d.txt.
  RunResult run(std::vector<std::string> flags, const std::string& file,
                const std::string& dump) {
    writeFile(path("d.txt"), dump);
    flags.push_back(file);
    flags.push_back("d.txt");
    return patch(flags);
  }

  // The names in the test's folder, for what a run leaves behind.
  std::set<std::string> listFolder() const {
    std::set<std::string> names;
    DIR* dir = opendir(dir_.c_str());
    EXPECT_NE(dir, nullptr);
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) names.insert(entry->d_name);
    closedir(dir);
    return names;
  }
};

// exampleBytes with `bytes` written over it at `at`.
std::string exampleWith(std::size_t at, const std::string& bytes) {
  std::string file = exampleBytes();
  if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
  file.replace(at, bytes.size(), bytes);
  return file;
}

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Every dump text against f.bin (exampleBytes): either the bytes f.bin holds
// after and exit 0, or the exit code and the whole message, with f.bin's
// bytes and time as they were.
TEST_F(PatchDump, TextsWriteOrAreRefused) {
  const std::string file = exampleBytes();
  // 21 problems: the last one is counted, in the singular.
  std::string junk, junkErr;
  for (int i = 1; i <= 21; ++i) {
    junk += "junk\n";
    if (i <= 20)
      junkErr +=
          "tavlorn-patch: d.txt:" + std::to_string(i) + ":1: not a dump line\n";
  }
  junkErr += "tavlorn-patch: 1 more problem not shown\n";
  struct Row {
    const char* name;
    std::vector<std::string> flags;
    std::string dump;
    int code;
    std::string after;  // f.bin's bytes, when the code is 0
    std::string err;    // the message, when it is not
  };
  const Row rows[] = {
      // Size lines. The largest size is a size: only the file's size stops
      // it. One more digit, or one more than the largest, is no size; a
      // value past the largest must not wrap round to a small one (2^64 + 20
      // would read as f.bin's own 20).
      {"SizeLargest",
       {},
       "-size 18446744073709551615\n",
       1,
       "",
       "tavlorn-patch: d.txt:1: f.bin does not have the size this line "
       "expects\n"},
      {"SizeOneDigitMore",
       {},
       "-size 184467440737095516150\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:7: not a size line (-size N or +size N)\n"},
      {"SizeOneMoreThanLargest",
       {},
       "-size 18446744073709551616\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:7: not a size line (-size N or +size N)\n"},
      {"SizeThatWouldWrapToTheFilesSize",
       {},
       "-size 18446744073709551636\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:7: not a size line (-size N or +size N)\n"},
      {"NewSizeOneMoreThanLargest",
       {"--dry-run"},
       "+size 18446744073709551616\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:7: not a size line (-size N or +size N)\n"},
      {"SizeWithoutNumber",
       {},
       "00000000h: 41 A\n-size \n",
       2,
       "",
       "tavlorn-patch: d.txt:2:7: not a size line (-size N or +size N)\n"},
      {"NewSizeWithoutNumber",
       {},
       "+size \n",
       2,
       "",
       "tavlorn-patch: d.txt:1:7: not a size line (-size N or +size N)\n"},
      {"SecondNewSize",
       {},
       "+size 20\n+size 20\n",
       2,
       "",
       "tavlorn-patch: d.txt:2: a second line that sets the size\n"},
      {"SecondOldSize",
       {},
       "-size 20\n+size 20\n-size 20\n",
       2,
       "",
       "tavlorn-patch: d.txt:3: a second line that expects a size\n"},
      // Under -R "+size" is the size expected.
      {"SecondNewSizeReversed",
       {"-R"},
       "+size 20\n+size 20\n",
       2,
       "",
       "tavlorn-patch: d.txt:2: a second line that expects a size\n"},

      // Columns count the prefix, and the zeros of a long offset, as the
      // line is written.
      {"ColumnOnNewLine",
       {},
       "+00000000h: 4A 4G JG\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:16: not a hex pair\n"},
      {"ColumnOnOldLine",
       {},
       "-00000000h: 44 61 Da\n-00000002h: 74 6X tx\n",
       2,
       "",
       "tavlorn-patch: d.txt:2:16: not a hex pair\n"},
      {"ColumnOnContextLine",
       {},
       " 00000000h: 44 61 Da\n 00000002h: 74 61 tx\n",
       2,
       "",
       "tavlorn-patch: d.txt:2:20: the character column does not match the "
       "pairs\n"},
      {"ColumnOnNewLineWithLongOffset",
       {},
       "+0000000000000000000000h: 44 6G Dx\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:30: not a hex pair\n"},
      {"TwentyOneProblems", {}, junk, 2, "", junkErr},
      // The earlier line named is the one that writes the same bytes, among
      // several, by its number in the dump (comments and blanks count).
      {"WrittenTwiceNamesTheRightLine",
       {},
       "# tavlorn-diff a b\n\n00000000h: 4A 4B JK\n00000004h: 4C 4D LM\n"
       "00000008h: 4E 4F NO\n00000009h: 50 P\n",
       2,
       "",
       "tavlorn-patch: d.txt:6: writes bytes that another line writes too "
       "(so does line 5)\n"},
      {"LineTooLong",
       {},
       "00000000h: 4A J\n00000001h: " + std::string(2000, 'x') +
           "\n00000002h: 4B K\n",
       2,
       "",
       "tavlorn-patch: d.txt:2: line too long for a dump line\n"},
      // The column is that of the 101st pair.
      {"HundredAndOnePairs",
       {"--grow"},
       "00000000h: " + repeat("41 ", 101) + std::string(101, 'A') + "\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:312: more than 100 bytes on a line\n"},
      {"HundredAndOnePairsWithoutCharacters",
       {"--grow"},
       "00000000h: " + repeat("41 ", 101) + "\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:312: more than 100 bytes on a line\n"},
      {"HundredAndOnePairsOnANewLine",
       {"--grow"},
       "+00000000h: " + repeat("41 ", 101) + std::string(101, 'A') + "\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:313: more than 100 bytes on a line\n"},
      {"HundredPairs",
       {"--grow"},
       "00000000h: " + repeat("41 ", 100) + std::string(100, 'A') + "\n",
       0,
       std::string(100, 'A'),
       ""},
      // The end of such a line would be 2^64: it cannot be written.
      {"PastTheLastOffset",
       {"--grow"},
       "FFFFFFFFFFFFFFFFh: 4A 4B JK\n",
       2,
       "",
       "tavlorn-patch: d.txt:1: the line reaches past offset 2^64 - 1\n"},
      {"PastTheLastOffsetDryRun",
       {"--dry-run", "--grow"},
       "FFFFFFFFFFFFFFFFh: 4A 4B JK\n",
       2,
       "",
       "tavlorn-patch: d.txt:1: the line reaches past offset 2^64 - 1\n"},
      {"EndsAtTwoToTheSixtyFour",
       {"--dry-run", "--grow"},
       "00000FFFFFFFFFFFFFFFEh: 4A 4B JK\n",
       2,
       "",
       "tavlorn-patch: d.txt:1: the line reaches past offset 2^64 - 1\n"},
      {"EndsAtTheLastOffset",
       {},
       "FFFFFFFFFFFFFFFDh: 4A 4B JK\n",
       2,
       "",
       "tavlorn-patch: d.txt:1: reaches past the end of f.bin (--grow lets "
       "it grow)\n"},
      // A size no file can take: the offset in the message is upper case.
      {"HexInMessageIsUpperCase",
       {},
       "+size 12379813738877118345\n",
       2,
       "",
       "tavlorn-patch: f.bin: writing failed at offset 0xABCDEF0123456789 "
       "after 0 lines\n"},

      // One replacement character per dump.
      {"TwoReplacementCharacters",
       {},
       "00000000h: 00 4B .K\n00000002h: 01 4D _M\n",
       2,
       "",
       "tavlorn-patch: d.txt:2:18: control bytes shown by another character "
       "than before\n"},
      // The message names the line that settled the columns, not the one
      // before the line refused.
      {"LineWithCharactersAfterLinesWithout",
       {},
       "# c\n00000000h: 4A 4B \n00000002h: 4C 4D \n00000004h: 4E 4F NO\n",
       2,
       "",
       "tavlorn-patch: d.txt:4: line with the character column (line 2 has "
       "none)\n"},
      {"LineWithoutCharactersAfterLinesWith",
       {},
       "# c\n00000000h: 4A 4B JK\n00000002h: 4C 4D LM\n00000004h: 4E 4F \n",
       2,
       "",
       "tavlorn-patch: d.txt:4: line without the character column (line 2 "
       "has one)\n"},
      // Diff lines always carry the character column, whatever the option
      // says of the plain lines: "34 31 20 41 " is the three bytes "41 ".
      {"DiffUnderHexOnly",
       {"--hex-only"},
       "-00000000h: 44 61 Da\n+00000000h: 4A 4B JK\n",
       0,
       exampleWith(0, "JK"),
       ""},
      {"DiffLineLikePairsUnderHexOnly",
       {"--hex-only"},
       "+00000000h: 34 31 20 41 \n",
       0,
       exampleWith(0, "41 "),
       ""},
      {"DiffLineLikePairs",
       {},
       "+00000000h: 34 31 20 41 \n",
       0,
       exampleWith(0, "41 "),
       ""},
      {"NoTextCheckWritesThePairs",
       {"--no-text-check"},
       "00000000h: 4A 4B xy\n",
       0,
       exampleWith(0, "JK"),
       ""},
      {"NoTextCheckOnANewLine",
       {"--no-text-check"},
       "-00000002h: 74 61 ta\n+00000002h: 4A 4B xy\n",
       0,
       exampleWith(2, "JK"),
       ""},
      {"NoTextCheckTakesAnyReplacement",
       {"--no-text-check"},
       "00000000h: 00 4B .K\n00000002h: 01 4D _M\n",
       0,
       exampleWith(0, std::string("\0K\1M", 4)),
       ""},
      {"LowerCaseHex",
       {},
       "0000000fh: 6f 4b oK\n",
       0,
       exampleWith(0xF, "oK"),
       ""},
      {"LowerCaseHexToTheLastDigit",
       {"--hex-only"},
       "0000000ah: 6a 6b 6c 6d 6e 6f \n",
       0,
       exampleWith(0xA, "jklmno"),
       ""},
      // The single byte 20: with or without the character column it is one
      // blank, however many blanks an editor or the alignment leave after it.
      {"Blank", {}, "00000000h: 20\n", 0, exampleWith(0, " "), ""},
      {"BlankAsWithNc", {}, "00000000h: 20 \n", 0, exampleWith(0, " "), ""},
      {"BlankAndItsCharacter",
       {},
       "00000000h: 20  \n",
       0,
       exampleWith(0, " "),
       ""},
      {"BlankAndAlignment",
       {},
       "00000000h: 20    \n",
       0,
       exampleWith(0, " "),
       ""},
      {"BlankAlignmentAndCharacter",
       {},
       "00000000h: 20     \n",
       0,
       exampleWith(0, " "),
       ""},
      {"BlankAtTheEndOfAWideDumpWithNc",
       {},
       "00000000h: 20 " + std::string(45, ' ') + "\n",
       0,
       exampleWith(0, " "),
       ""},
      {"BlankAtTheEndOfAWideDump",
       {},
       "00000000h: 20 " + std::string(46, ' ') + "\n",
       0,
       exampleWith(0, " "),
       ""},
      // Two bytes shown as "11", or three with their blanks taken by an
      // editor: --with-text cannot tell either.
      {"TwoWaysWithText",
       {"--with-text"},
       "00000000h: 1A 1B 11\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:12: the character column can be read two "
       "ways\n"},
      {"TwoWaysWithTextUnderHexOnly",
       {"--hex-only"},
       "00000000h: 1A 1B 11\n",
       0,
       exampleWith(0, "\x1A\x1B\x11"),
       ""},
  };
  for (const Row& r : rows) {
    writeFile(path("f.bin"), file);
    ageFile("f.bin");
    RunResult result = run(r.flags, "f.bin", r.dump);
    EXPECT_EQ(result.exitCode, r.code) << r.name << ": " << result.err;
    EXPECT_EQ(result.out, "") << r.name;
    if (r.code == 0) {
      EXPECT_EQ(result.err, "") << r.name;
      EXPECT_EQ(readFile(path("f.bin")), r.after) << r.name;
    } else {
      EXPECT_EQ(result.err, withLineEnds(r.err)) << r.name;
      EXPECT_EQ(readFile(path("f.bin")), file) << r.name;
      EXPECT_EQ(modified("f.bin"), agedTime) << r.name;
    }
  }
}

}  // namespace
}  // namespace tavlorn_test
