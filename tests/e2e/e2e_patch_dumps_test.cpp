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
      // Leading zeros do not count against the limit: 21 digits, value 20,
      // f.bin's own size.
      {"SizeWithLeadingZeros",
       {},
       "-size 000000000000000000020\n+size 000000000000000000004\n",
       0,
       file.substr(0, 4),
       ""},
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
      // Two earlier lines meet this one: the first of them is named.
      {"WrittenTwiceOverTwoLines",
       {},
       "# tavlorn-diff a b\n\n00000000h: 4A 4B JK\n00000004h: 4C 4D LM\n"
       "00000008h: 4E 4F NO\n00000005h: 50 51 52 53 54 PQRST\n",
       2,
       "",
       "tavlorn-patch: d.txt:6: writes bytes that another line writes too "
       "(so does line 4)\n"},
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
      {"HundredAndOnePairsUnderHexOnly",
       {"--grow", "--hex-only"},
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
      // Sizes no file can take: said as such, with the system's reason.
      {"SizeLargerThanAnyFile",
       {},
       "+size 9223372036854775807\n",
       2,
       "",
       "tavlorn-patch: f.bin: cannot be resized to 9223372036854775807 "
       "bytes: File too large\n"},
      {"SizeNoFileCanTake",
       {},
       "+size 12379813738877118345\n",
       2,
       "",
       "tavlorn-patch: f.bin: cannot be resized to 12379813738877118345 "
       "bytes: File too large\n"},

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
      // A cause in the system's words is Windows' own there: up to it.
      std::string want = withLineEnds(r.err);
      std::size_t cause = want.find("bytes: ");
      if (platformWord() == "Win32" && cause != std::string::npos) {
        EXPECT_EQ(result.err.substr(0, cause + 7), want.substr(0, cause + 7))
            << r.name;
      } else {
        EXPECT_EQ(result.err, want) << r.name;
      }
      EXPECT_EQ(readFile(path("f.bin")), file) << r.name;
      EXPECT_EQ(modified("f.bin"), agedTime) << r.name;
    }
  }
}

// --check and -R against a real diff: which lines are expectations, which
// are writes, and that the size counts. FILE is never changed unless the
// row says so.
TEST_F(PatchDump, CheckAndReverse) {
  std::string oldBytes;
  for (int i = 0; i < 3; ++i) oldBytes += byteRun('A', 'Z' + 1);
  std::string newBytes = oldBytes;
  newBytes[3] = 'a';
  newBytes[40] = 'b';
  newBytes += "!!";
  // NEW and OLD, but changed on the context line between the two changes.
  std::string third = newBytes, oldThird = oldBytes;
  third[20] = oldThird[20] = 'z';
  writeFile(path("old.bin"), oldBytes);
  writeFile(path("new.bin"), newBytes);
  RunResult made = diff({"-C1", "old.bin", "new.bin"});
  ASSERT_EQ(made.exitCode, 1) << made.err;
  // The rows name lines of the diff by number: line 2 is "-size 78", 3
  // "+size 80", 4 and 5 the first change, 6 the context line at 0x10.
  const std::string& eol = lineEnd();
  std::vector<std::string> lines;
  for (std::size_t from = 0, end;
       (end = made.out.find(eol, from)) != std::string::npos;
       from = end + eol.size())
    lines.push_back(made.out.substr(from, end - from));
  ASSERT_GE(lines.size(), 6u) << made.out;
  EXPECT_EQ(lines[1], "-size 78");
  EXPECT_EQ(lines[2], "+size 80");
  EXPECT_EQ(lines[3].substr(0, 12), "-00000000h: ");
  EXPECT_EQ(lines[4].substr(0, 12), "+00000000h: ");
  EXPECT_EQ(lines[5].substr(0, 12), " 00000010h: ");
  writeFile(path("diff.txt"), made.out);
  // A dump of OLD, eight bytes a line.
  RunResult dumped = tavlorn({"-nl", "-w8", "-odump.txt", "old.bin"});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  std::string twoChanges = oldBytes;
  twoChanges[10] = '0';
  twoChanges[30] = '0';

  struct Row {
    const char* name;
    std::vector<std::string> flags;
    std::string file;  // FILE's bytes before
    std::string dump;  // the dump's name
    int code;
    std::string err;
    std::string after;  // FILE's bytes after: empty for as it was
  };
  const Row rows[] = {
      {"CheckNew", {"--check"}, newBytes, "diff.txt", 0, "", ""},
      {"CheckOld",
       {"--check"},
       oldBytes,
       "diff.txt",
       1,
       "tavlorn-patch: diff.txt:5: f.bin does not hold these bytes yet\n"
       "tavlorn-patch: diff.txt:3: f.bin does not have this size yet\n",
       ""},
      // The bytes of every "+" line, but two bytes too many.
      {"CheckNewWithTheWrongSize",
       {"--check"},
       newBytes + "??",
       "diff.txt",
       1,
       "tavlorn-patch: diff.txt:3: f.bin does not have this size yet\n",
       ""},
      {"CheckReversedOld", {"--check", "-R"}, oldBytes, "diff.txt", 0, "", ""},
      {"CheckReversedNew",
       {"--check", "-R"},
       newBytes,
       "diff.txt",
       1,
       "tavlorn-patch: diff.txt:4: f.bin does not hold these bytes yet\n"
       "tavlorn-patch: diff.txt:2: f.bin does not have this size yet\n",
       ""},
      {"ReversedNew", {"-R"}, newBytes, "diff.txt", 0, "", oldBytes},
      // Context lines are expectations in both directions, never writes.
      {"ReversedContextDiffers",
       {"-R"},
       third,
       "diff.txt",
       1,
       "tavlorn-patch: diff.txt:6: f.bin does not hold the bytes this line "
       "expects: at 0x14 expects 55, holds 7A\n",
       ""},
      {"ContextDiffers",
       {},
       oldThird,
       "diff.txt",
       1,
       "tavlorn-patch: diff.txt:6: f.bin does not hold the bytes this line "
       "expects: at 0x14 expects 55, holds 7A\n",
       ""},
      // Only the first line that differs is told.
      {"CheckFirstDifference",
       {"--check"},
       twoChanges,
       "dump.txt",
       1,
       "tavlorn-patch: dump.txt:2: f.bin does not hold these bytes yet\n",
       ""},
      {"CheckDumpHolds", {"--check"}, oldBytes, "dump.txt", 0, "", ""},
      // A line past FILE's end does not hold; it is no trouble, as it is
      // without --check.
      {"CheckPastTheEnd",
       {"--check"},
       oldBytes.substr(0, 20),
       "dump.txt",
       1,
       "tavlorn-patch: dump.txt:3: f.bin does not hold these bytes yet\n"
       "tavlorn-patch: dump.txt:3: f.bin ends before this line\n",
       ""},
      {"CheckPastTheEndGrowing",
       {"--check", "--grow"},
       oldBytes.substr(0, 20),
       "dump.txt",
       1,
       "tavlorn-patch: dump.txt:3: f.bin does not hold these bytes yet\n",
       ""},
  };
  for (const Row& r : rows) {
    writeFile(path("f.bin"), r.file);
    ageFile("f.bin");
    std::vector<std::string> args = r.flags;
    args.push_back("f.bin");
    args.push_back(r.dump);
    RunResult result = patch(args);
    EXPECT_EQ(result.exitCode, r.code) << r.name << ": " << result.err;
    EXPECT_EQ(result.err, withLineEnds(r.err)) << r.name;
    EXPECT_EQ(result.out, "") << r.name;
    if (r.after.empty()) {
      EXPECT_EQ(readFile(path("f.bin")), r.file) << r.name;
      EXPECT_EQ(modified("f.bin"), agedTime) << r.name;
    } else {
      EXPECT_EQ(readFile(path("f.bin")), r.after) << r.name;
    }
  }
}

// --dry-run says what would be written, and leaves the folder as it was:
// FILE, and no file of its own, also for a FILE that does not exist yet.
TEST_F(PatchDump, DryRunReport) {
  struct Row {
    const char* name;
    std::vector<std::string> flags;
    std::string file;
    std::string dump;
    std::string out;
  };
  const Row rows[] = {
      // In order of offset: the bytes that change, merged into runs.
      {"TouchingLinesAreOneRange",
       {},
       "f.bin",
       "00000000h: 4A 4B 4C 4D 4E 4F JKLMNO\n"
       "00000006h: 50 51 52 53 54 55 PQRSTU\n",
       "change 0x0 to 0xC (12 bytes): 44 61 74 61 20 62 6C 6B 09 6C 69 6E -> "
       "4A 4B 4C 4D 4E 4F 50 51 52 53 54 55\n"
       "2 lines, 12 bytes into f.bin, 20 bytes long after\n"},
      {"TouchingLinesOutOfOrder",
       {},
       "f.bin",
       "00000006h: 50 51 52 53 54 55 PQRSTU\n"
       "00000000h: 4A 4B 4C 4D 4E 4F JKLMNO\n",
       "write 0x0 to 0xC (12 bytes)\n"
       "2 lines, 12 bytes into f.bin, 20 bytes long after\n"},
      {"TouchingLinesAroundAGap",
       {"--grow"},
       "f.bin",
       "000000ABh: 4A 4B JK\n000000ADh: 4C 4D LM\n000000CDh: 4E 4F NO\n",
       "add 0xAB to 0xAF (4 bytes): 4A 4B 4C 4D\n"
       "add 0xCD to 0xCF (2 bytes): 4E 4F\n"
       "3 lines, 6 bytes into f.bin, 207 bytes long after\n"},
      {"Grown",
       {"--grow"},
       "f.bin",
       "0000001Eh: 4A 4B JK\n",
       "add 0x1E to 0x20 (2 bytes): 4A 4B\n"
       "1 lines, 2 bytes into f.bin, 32 bytes long after\n"},
      {"NewFile",
       {"--new"},
       "new.bin",
       "0000001Eh: 4A 4B JK\n",
       "add 0x1E to 0x20 (2 bytes): 4A 4B\n"
       "1 lines, 2 bytes into new.bin (a new file), 32 bytes long after\n"},
      {"NewFileWithASize",
       {"--new"},
       "new.bin",
       "+size 100\n0000001Eh: 4A 4B JK\n",
       "add 0x1E to 0x20 (2 bytes): 4A 4B\n"
       "1 lines, 2 bytes into new.bin (a new file), 100 bytes long after\n"},
      {"UpToTheLastOffset",
       {"--grow"},
       "f.bin",
       "FFFFFFFFFFFFFFFDh: 4A 4B JK\n",
       "add 0xFFFFFFFFFFFFFFFD to 0xFFFFFFFFFFFFFFFF (2 bytes): 4A 4B\n"
       "1 lines, 2 bytes into f.bin, 18446744073709551615 bytes long after\n"},
      {"LargestSize",
       {},
       "f.bin",
       "+size 18446744073709551615\n",
       "0 lines, 0 bytes into f.bin, 18446744073709551615 bytes long after\n"},
  };
  for (const Row& r : rows) {
    writeFile(path("f.bin"), exampleBytes());
    ageFile("f.bin");
    writeFile(path("d.txt"), r.dump);
    std::set<std::string> before = listFolder();
    std::vector<std::string> args = r.flags;
    args.insert(args.begin(), "--dry-run");
    args.push_back(r.file);
    args.push_back("d.txt");
    RunResult result = patch(args);
    EXPECT_EQ(result.exitCode, 0) << r.name << ": " << result.err;
    EXPECT_EQ(result.err, "") << r.name;
    EXPECT_EQ(result.out, withLineEnds(r.out)) << r.name;
    EXPECT_EQ(listFolder(), before) << r.name;
    EXPECT_EQ(readFile(path("f.bin")), exampleBytes()) << r.name;
    EXPECT_EQ(modified("f.bin"), agedTime) << r.name;
  }
}

}  // namespace
}  // namespace tavlorn_test
