// The companions' argument lists, in this process: each one read as the
// program's main reads it, then answered (help, version, a usage error) or
// run, with the channels captured. Its exit code, what it writes on each
// channel, and the files it must not touch are compared as the end-to-end
// tests compare them; those keep a few of these lists, to prove the wiring.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diff/diff_options.h"
#include "diff/diff_program.h"
#include "diff/diff_run.h"
#include "find/find_options.h"
#include "find/find_program.h"
#include "find/find_run.h"
#include "patch/patch_options.h"
#include "patch/patch_program.h"
#include "patch/patch_run.h"
#include "program/companion.h"
#include "support/captured_run.h"
#include "support/companion_texts.h"
#include "support/temp_files.h"

namespace tavlorn {
namespace {

using tavlorn_test::ArgumentList;
using tavlorn_test::argvOf;
using tavlorn_test::capturedRun;
using tavlorn_test::diffOfAB;
using tavlorn_test::diffUsage;
using tavlorn_test::findUsage;
using tavlorn_test::patchUsage;
using tavlorn_test::readFile;
using tavlorn_test::runErr;
using tavlorn_test::runOut;
using tavlorn_test::RunOutcome;
using tavlorn_test::writeFile;

// The expected output of the version rows. These strings are built once, before the first test
// runs, and compared whole with what the program wrote on its output channel.
const std::string patchVersion = tavlorn_test::versionLine("tavlorn-patch");
const std::string diffVersion = tavlorn_test::versionLine("tavlorn-diff");

#if defined(_WIN32)
// On Windows the system words its error causes in its own way, so expectRow stops comparing a row
// marked with systemCause where the cause begins.
constexpr bool windowsWords = true;
#else
constexpr bool windowsWords = false;
#endif

// The companion's answer to a command line that asks for no run, or its
// run: what its main does, short of ending the process.
template <typename Read, typename Run>
RunOutcome answerOrRun(const Companion& program, const ArgumentList& row,
                       Read read, Run run) {
  // The program's name takes the place of argv[0], since option readers start at index 1. The
  // arguments in row are copied because argv needs writable characters, and words must stay alive
  // until the run is over: the char pointers in argv do not own their text.
  std::vector<std::string> words = {program.name};
  words.insert(words.end(), row.args.begin(), row.args.end());
  std::vector<char*> argv = argvOf(words);
  // Reading the arguments happens inside the capture as well, so anything a reader wrote itself
  // would show up in the outcome.
  return capturedRun([&] {
    // Only a reference is taken, so the callers' lambdas must return a word that outlives the
    // call. The argument count leaves out any terminator, as it is taken from words and not from
    // argv.
    const CommandWord& word = read(static_cast<int>(words.size()), argv.data());
    if (word.command != Command::run)
      return answerWith(program, word, runOut, runErr);
    // Both returns of this lambda must have one type, the int that becomes the exit code. That is
    // why the callers convert the results of runDiff and runFind before handing them over.
    return run();
  });
}

// Each test is a table of rows. The static helpers patch, diff and find turn one row into an
// outcome, and expectRow compares that outcome with the row and then looks at the files. The
// working directory belongs to the whole process, so two of these tests cannot run at once in the
// same process.
class CommandLines : public ::testing::Test {
 protected:
  // In a folder of their own, as the names in the lists are relative:
  // a dump that would change ten.bin, so that a refused command line shows
  // in the file if it ran after all.
  void SetUp() override {
    // The old directory has to be noted before the change, as TearDown needs it to get back.
    was_ = std::filesystem::current_path();
    dir_ = tavlorn_test::makeTempDir();
    std::filesystem::current_path(dir_);
    // The dump puts byte 41, an A, at offset 0, where ten.bin holds the character 0. A patch that
    // ran would leave A123456789, which expectRow would notice.
    writeFile("d.txt", "00000000h: 41 A\n");
    writeFile("ten.bin", "0123456789");
    // These two differ in their single byte, so a diff that really runs finds a difference and
    // exits with 1. That tells a run apart from a refusal, which exits with 2.
    writeFile("old.bin", "A");
    writeFile("new.bin", "B");
  }
  void TearDown() override {
    // Leaving the folder comes before removing it: some systems, Windows among them, refuse to
    // delete a directory that is the current one of a process.
    std::filesystem::current_path(was_);
    tavlorn_test::removeTree(dir_);
  }

  // The checks here are of the EXPECT kind, so one wrong row is reported by its name and the rows
  // after it still run.
  static void expectRow(const ArgumentList& row, const RunOutcome& got) {
    // The captured error text goes into the message, because an unexpected exit code is seldom
    // clear without the complaint that came with it.
    EXPECT_EQ(got.exit, row.code) << row.name << ": " << got.err;
    EXPECT_EQ(got.out, row.out) << row.name;
    if (row.systemCause && windowsWords) {
      // Keeps the expected text up to and including its last colon and blank: "prog: f: No such
      // file" is cut to "prog: f: ". A row with systemCause must therefore contain ": ". Without
      // it, rfind gives npos, adding 2 wraps to 1, and just the first character is compared.
      const std::string start = row.err.substr(0, row.err.rfind(": ") + 2);
      EXPECT_EQ(got.err.substr(0, start.size()), start) << row.name;
    } else {
      EXPECT_EQ(got.err, row.err) << row.name;
    }
    // The rows of a test share one folder, so the files are read back after each row. A change is
    // then blamed on the row that made it and not on a later one.
    EXPECT_EQ(readFile("ten.bin"), "0123456789") << row.name;
    EXPECT_EQ(readFile("old.bin"), "A") << row.name;
    EXPECT_EQ(readFile("new.bin"), "B") << row.name;
  }

  // Runs one row through tavlorn-patch's reader and, if the reader asks for a run, through
  // runPatch. The two static objects serve all rows, so the word returned by reference is still
  // there after the reading lambda ends, and a row must not depend on what the previous one left
  // in them.
  static RunOutcome patch(const ArgumentList& row) {
    static PatchCommandLine line;
    static PatchRun run;
    // The return type of the first lambda is spelled out because a deduced one would drop the
    // reference and hand back a copy of the word.
    return answerOrRun(
        patchProgram, row,
        [&](int argc, char** argv) -> const CommandWord& {
          // The whole line is replaced for each row, so options set by an earlier row do not carry
          // over.
          line = readPatchCommandLine(argc, argv);
          return line.word;
        },
        [&] {
          // Unlike the other two programs, the result of runPatch is not an exit code by itself
          // and goes through exitCodeOf first.
          return exitCodeOf(runPatch(line.options, run, runOut, runErr));
        });
  }

  // The same path as patch, for tavlorn-diff. Options are read into line first, and the second
  // lambda uses them only when the word says run.
  static RunOutcome diff(const ArgumentList& row) {
    static DiffCommandLine line;
    static DiffRun run;
    return answerOrRun(
        diffProgram, row,
        [&](int argc, char** argv) -> const CommandWord& {
          line = readDiffCommandLine(argc, argv);
          return line.word;
        },
        [&] {
          // The cast takes the result's numeric value as the exit code, so the rows pin those
          // values: 1 where the files differ.
          return static_cast<int>(runDiff(line.options, run, runOut, runErr));
        });
  }

  // Here the reader fills a line it is given instead of returning one. That line is shared by all
  // rows, so the outcome of a row relies on the reader overwriting what the row before it set.
  static RunOutcome find(const ArgumentList& row) {
    static FindCommandLine line;
    static FindRun run;
    return answerOrRun(
        findProgram, row,
        [&](int argc, char** argv) -> const CommandWord& {
          readFindCommandLine(argc, argv, line);
          return line.word;
        },
        [&] {
          // As with runDiff, the numeric value of the result is the exit code. Note the order of
          // the arguments: the run comes before the options.
          return static_cast<int>(runFind(run, line.options, runOut, runErr));
        });
  }

 private:
  // Set in SetUp and used in TearDown: the directory to return to and, below it, the folder to
  // delete.
  std::filesystem::path was_;
  std::string dir_;
};

// Every refusal of tavlorn-patch's option reader, and help and version,
// wherever they stand. None of them touches FILE.
TEST_F(CommandLines, Patch) {
  // The expected help is the program's own text, so these rows prove that help is chosen, goes to
  // the output channel and exits with 0. They do not check its wording.
  const std::string patchHelp = patchProgram.help;
  const std::string tooMany = "too many arguments: ";
  // A row holds its name, the arguments, the exit code, the output and the error text. Arguments
  // are taken from left to right and the first help, version or bad option decides: "--help
  // --frobnicate" exits with 0, "--frobnicate --help" with 2, and the same holds within a group,
  // as in -hz and -zh. Missing files, surplus operands and clashing options come up only after the
  // options are through, so "--check --dry-run -h" still gives help.
  const ArgumentList rows[] = {
      {"Help", {"-h"}, 0, patchHelp, ""},
      {"HelpLong", {"--help"}, 0, patchHelp, ""},
      {"HelpAfterOperands", {"ten.bin", "d.txt", "-h"}, 0, patchHelp, ""},
      {"HelpBeforeBadOption", {"--help", "--frobnicate"}, 0, patchHelp, ""},
      {"HelpOverCheckAndDryRun",
       {"--check", "--dry-run", "-h", "ten.bin"},
       0,
       patchHelp,
       ""},
      {"Version", {"--version"}, 0, patchVersion, ""},
      {"VersionAfterOperands", {"ten.bin", "--version"}, 0, patchVersion, ""},
      {"VersionAbbreviated", {"--vers"}, 0, patchVersion, ""},
      {"OptionsOnly", {"-R", "--grow"}, 2, "", patchUsage("FILE is missing")},
      {"DashDashOnly", {"--"}, 2, "", patchUsage("FILE is missing")},
      {"FourthOperand",
       {"ten.bin", "d.txt", "extra", "more"},
       2,
       "",
       patchUsage(tooMany + "extra")},
      {"ThirdOperandAfterDashDash",
       {"--", "ten.bin", "d.txt", "-x"},
       2,
       "",
       patchUsage(tooMany + "-x")},
      {"ThirdOperandDash",
       {"ten.bin", "d.txt", "-"},
       2,
       "",
       patchUsage(tooMany + "-")},
      // Inside a group of letters the letter is named, not an argument.
      {"UnknownFirstInAGroup",
       {"-zR", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("invalid option -- 'z'")},
      {"UnknownLastInAGroup",
       {"-Rz", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("invalid option -- 'z'")},
      {"HelpBeforeAnUnknownInAGroup",
       {"--grow", "-hz", "ten.bin", "d.txt"},
       0,
       patchHelp,
       ""},
      {"UnknownGroupAfterALongOne",
       {"--grow", "-zh", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("invalid option -- 'z'")},
      {"UnknownBeforeHelp",
       {"--frobnicate", "--help"},
       2,
       "",
       patchUsage("unrecognized option '--frobnicate'")},
      {"UnknownWithValue",
       {"--frob=1", "ten.bin"},
       2,
       "",
       patchUsage("unrecognized option '--frob=1'")},
      {"ValueOnAnAbbreviatedFlag",
       {"ten.bin", "--che=yes", "d.txt"},
       2,
       "",
       patchUsage("option '--check' doesn't allow an argument")},
      {"AmbiguousPrefixWithValue",
       {"--he=1", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("option '--he=1' is ambiguous; possibilities: '--hex-only' "
                  "'--help'")},
      // One match is no ambiguity.
      {"UniquePrefix", {"--hel", "ten.bin"}, 0, patchHelp, ""},
      {"HexOnlyWithText",
       {"--hex-only", "--with-text", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("--hex-only and --with-text do not go together")},
      {"WithTextWithHexOnlyAbbreviated",
       {"--with", "ten.bin", "--hex", "d.txt"},
       2,
       "",
       patchUsage("--hex-only and --with-text do not go together")},
      {"DryRunWithCheck",
       {"--dry-run", "ten.bin", "d.txt", "--check"},
       2,
       "",
       patchUsage("--check and --dry-run do not go together")},
      {"CheckWithDryRunAbbreviated",
       {"--che", "--dry", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("--check and --dry-run do not go together")},
      // A missing FILE is named before the clash.
      {"CheckWithDryRunNoFile",
       {"--check", "--dry-run"},
       2,
       "",
       patchUsage("FILE is missing")},
  };
  for (const ArgumentList& row : rows) expectRow(row, patch(row));
}

// Every refusal of tavlorn-diff's option reader with the limits of each
// value, and help and version. old.bin holds "A", new.bin "B".
TEST_F(CommandLines, Diff) {
  const std::string diffHelp = diffProgram.help;
  // When the refused value is empty, the message ends here. Otherwise a colon and the value as
  // typed follow, so -w000 is reported as 000 and not as 0.
  const std::string width = "the width is a number from 1 to 100";
  const std::string context = "the context is a number of lines";
  const std::string color = "--color takes auto, always or never";
  // The first surplus operand is the one named, so a list with both "extra" and "more" complains
  // about "extra".
  const std::string tooMany = "too many arguments: ";
  // The result at 16 bytes a line without colour. With one byte in each file there are no equal
  // lines around the difference, so rows that only vary the context expect this same text.
  const std::string plain = diffOfAB("old.bin", 16);
  // Exit code 1 marks a row whose values were accepted and whose diff ran; 2 marks a refusal. The
  // width is tried on both sides of its limits: 1 and 100 run, 0 and 101 do not. The largest
  // context tried with success is 1844674407370955161, which is 2^64 / 10 rounded down.
  // 18446744073709551615 is refused although it fits in 64 bits, so fitting is not enough to be
  // accepted.
  const ArgumentList rows[] = {
      {"Help", {"-h"}, 0, diffHelp, ""},
      {"HelpLong", {"--help"}, 0, diffHelp, ""},
      {"HelpAfterOperands", {"old.bin", "new.bin", "-h"}, 0, diffHelp, ""},
      {"HelpOverBadWidthLater", {"-h", "-w0"}, 0, diffHelp, ""},
      {"Version", {"--version"}, 0, diffVersion, ""},
      {"VersionAbbreviated", {"--vers"}, 0, diffVersion, ""},
      {"NoOperand", {}, 2, "", diffUsage("OLD and NEW are needed")},
      {"OneOperandAfterDashDash",
       {"-q", "--", "old.bin"},
       2,
       "",
       diffUsage("OLD and NEW are needed")},
      {"ThirdOperand",
       {"old.bin", "new.bin", "extra"},
       2,
       "",
       diffUsage(tooMany + "extra")},
      {"FourthOperand",
       {"old.bin", "new.bin", "extra", "more"},
       2,
       "",
       diffUsage(tooMany + "extra")},
      {"ThirdOperandAfterDashDash",
       {"--", "old.bin", "new.bin", "-w0"},
       2,
       "",
       diffUsage(tooMany + "-w0")},
      {"UnknownShort",
       {"-x", "old.bin", "new.bin"},
       2,
       "",
       diffUsage("invalid option -- 'x'")},
      {"UnknownInAGroup",
       {"-qz", "old.bin", "new.bin"},
       2,
       "",
       diffUsage("invalid option -- 'z'")},
      {"UnknownLong",
       {"--frobnicate", "old.bin", "new.bin"},
       2,
       "",
       diffUsage("unrecognized option '--frobnicate'")},
      {"ValueOnAFlag",
       {"--brief=yes", "old.bin", "new.bin"},
       2,
       "",
       diffUsage("option '--brief' doesn't allow an argument")},
      {"AmbiguousPrefix",
       {"--c", "old.bin", "new.bin"},
       2,
       "",
       diffUsage("option '--c' is ambiguous; possibilities: '--context' "
                 "'--color'")},
      {"WidthMissingInAGroup",
       {"old.bin", "new.bin", "-qw"},
       2,
       "",
       diffUsage("option requires an argument -- 'w'")},
      {"ContextMissing",
       {"old.bin", "new.bin", "-C"},
       2,
       "",
       diffUsage("option requires an argument -- 'C'")},
      {"ContextAbbreviatedMissing",
       {"old.bin", "new.bin", "--cont"},
       2,
       "",
       diffUsage("option '--context' requires an argument")},
      {"WidthZeroLong",
       {"--width=0", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": 0")},
      {"WidthZeroApart",
       {"-w", "0", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": 0")},
      {"WidthZeroes",
       {"-w000", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": 000")},
      {"WidthZeroAfterOperands",
       {"old.bin", "new.bin", "-w0"},
       2,
       "",
       diffUsage(width + ": 0")},
      {"WidthOneLongApart",
       {"--width", "01", "old.bin", "new.bin"},
       1,
       diffOfAB("old.bin", 1),
       ""},
      {"WidthMost",
       {"-w100", "old.bin", "new.bin"},
       1,
       diffOfAB("old.bin", 100),
       ""},
      {"WidthPastMost",
       {"-w101", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": 101")},
      {"WidthNegative",
       {"-w-1", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": -1")},
      {"WidthPlus",
       {"-w+8", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": +8")},
      {"WidthLetters",
       {"-wx", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": x")},
      {"WidthTrailingLetter",
       {"-w8x", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": 8x")},
      {"WidthHex",
       {"-w0x10", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": 0x10")},
      {"WidthEmpty",
       {"--width=", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width)},
      // One past 2^64 would wrap to a width of 1.
      {"WidthWrapsToOne",
       {"-w18446744073709551617", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": 18446744073709551617")},
      // -w takes the next argument whatever it is.
      {"WidthTakesTheNextArgument",
       {"-w", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": old.bin")},
      {"ContextZero", {"-C0", "old.bin", "new.bin"}, 1, plain, ""},
      {"ContextMost",
       {"-C1844674407370955161", "old.bin", "new.bin"},
       1,
       plain,
       ""},
      // One digit past the largest context wraps round to 0 and to 3 when
      // multiplied out; it must be refused, not read as a small context.
      {"ContextWrapsToZero",
       {"-C18446744073709551616", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(context + ": 18446744073709551616")},
      {"ContextWrapsToThree",
       {"-C18446744073709551619", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(context + ": 18446744073709551619")},
      {"ContextLargest",
       {"--context=18446744073709551615", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(context + ": 18446744073709551615")},
      {"ContextNegative",
       {"-C-1", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(context + ": -1")},
      {"ContextLetters",
       {"-C", "x", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(context + ": x")},
      {"ContextEmpty",
       {"--context=", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(context)},
      {"ColorAlways",
       {"--color=always", "old.bin", "new.bin"},
       1,
       diffOfAB("old.bin", 16, true),
       ""},
      {"ColorNever", {"--color=never", "old.bin", "new.bin"}, 1, plain, ""},
      {"ColorCapitals",
       {"--color=ALWAYS", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(color + ": ALWAYS")},
      {"ColorEmpty",
       {"--color=", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(color)},
  };
  for (const ArgumentList& row : rows) expectRow(row, diff(row));
}

// Every refusal of tavlorn-find's option reader, and every pattern it
// cannot search for; none of them reads a file.
TEST_F(CommandLines, Find) {
  // The first ten rows end in the usage text, while those about a pattern get a single line naming
  // it. Columns count from 1: in 4D5 the pair 4D takes columns 1 and 2, so the lone 5 is at 3, and
  // in "4 D" the lone 4 is at 1. Equal --from and --to are refused because the range would hold
  // nothing. The wildcard message is split into pieces because two question marks followed by a
  // quote form a trigraph, which some language modes replace with another character.
  const ArgumentList rows[] = {
      {"InvalidInAGroup",
       {"-cz", "41"},
       2,
       "",
       findUsage("invalid option -- 'z'")},
      {"Unrecognized",
       {"--frob", "41"},
       2,
       "",
       findUsage("unrecognized option '--frob'")},
      {"MissingShortValue",
       {"41", "-w"},
       2,
       "",
       findUsage("option requires an argument -- 'w'")},
      {"NoValueAllowed",
       {"--count=3", "41"},
       2,
       "",
       findUsage("option '--count' doesn't allow an argument")},
      {"Ambiguous",
       {"--co", "41"},
       2,
       "",
       findUsage("option '--co' is ambiguous")},
      {"WidthTooLarge",
       {"--width=101", "41"},
       2,
       "",
       findUsage("the width is a number from 1 to 100: 101")},
      {"ContextTooLarge",
       {"-C", "10001", "41"},
       2,
       "",
       findUsage("the context is a number from 0 to 10000: 10001")},
      {"BadOffset",
       {"--from=12G", "41"},
       2,
       "",
       findUsage("the offset is hexadecimal: 12G")},
      {"EmptyRange",
       {"--from=10", "--to=10", "41"},
       2,
       "",
       findUsage("--from must lie before --to")},
      {"BadColor",
       {"--color=red", "41"},
       2,
       "",
       findUsage("--color takes auto, always or never: red")},
      {"OddDigits",
       {"4D5", "ten.bin"},
       2,
       "",
       "tavlorn-find: pattern '4D5': column 3: a byte "
       "needs two digits\n"},
      {"BlankInAPair",
       {"4 D", "ten.bin"},
       2,
       "",
       "tavlorn-find: pattern '4 D': column 1: a "
       "byte needs two digits\n"},
      {"Empty",
       {"", "ten.bin"},
       2,
       "",
       "tavlorn-find: pattern '': empty: it would match "
       "anywhere\n"},
      {"OnlyBlanks",
       {"  ", "ten.bin"},
       2,
       "",
       "tavlorn-find: pattern '  ': empty: it would "
       "match anywhere\n"},
      {"AllWildcards",
       {"?? ??", "ten.bin"},
       2,
       "",
       "tavlorn-find: pattern '?"
       "? ?"
       "?': nothing but "
       "wildcards: it would match anywhere\n"},
      {"SecondOfTwo",
       {"-e", "41", "-e", "x1", "ten.bin"},
       2,
       "",
       "tavlorn-find: pattern 'x1': column 1: not a hexadecimal digit, ? or "
       "blank\n"},
  };
  // A row that got past its refusal would search and exit with something other than the expected
  // text, so both the code and the error text guard against that.
  for (const ArgumentList& row : rows) expectRow(row, find(row));
}

}  // namespace
}  // namespace tavlorn
