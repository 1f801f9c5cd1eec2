// The companions' command-line readers, in-process: what each argument
// list sets, and the usage error it gets. The end-to-end tests prove the
// wiring (the messages as written, the exit codes); these cover the
// readers' cases without a process each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diff/diff_options.h"
#include "find/find_options.h"
#include "patch/patch_options.h"

namespace tavlorn {
namespace {

// argv as getopt_long wants it: writable words, the program's name first.
struct Arguments {
  // Builds the argument list once and for all. The object must stay where it is used: the pointers
  // of a copy would still lead to the words of the original.
  explicit Arguments(const char* program, std::vector<std::string> args)
      : words(std::move(args)) {
    // The name goes in before any address is taken. Inserting shifts the strings or moves them to
    // new storage, and a short string keeps its characters inside itself, so earlier pointers
    // would be left dangling.
    words.insert(words.begin(), program);
    // Taking the address of the first character gives a writable pointer, and works for an empty
    // argument too, where it leads to the terminating null.
    for (std::string& w : words) pointers.push_back(&w[0]);
    // argv[argc] is null by convention. count() is taken from words, so it leaves this entry out.
    pointers.push_back(nullptr);
  }
  int count() const { return static_cast<int>(words.size()); }
  // getopt_long may reorder these pointers to bring options ahead of operands. That leaves words
  // in its order.
  char* const* argv() { return pointers.data(); }
  std::vector<std::string> words;
  std::vector<char*> pointers;
};

// The usage error as one text: its problem and its argument.
std::string problemOf(const CommandWord& word) {
  // Help, version and run give an empty text, so the table below can compare every row in the same
  // way.
  if (word.command != Command::usageError) return "";
  std::string text = word.problem;
  // An empty argument means there is nothing to name, and the colon is left out: "FILE is missing"
  // stands alone, while a width of 0 gives "...from 1 to 100: 0". The argument must not be null,
  // as its first character is read.
  if (*word.argument) text += std::string(": ") + word.argument;
  return text;
}

TEST(CompanionOptions, DiffReadsEachOption) {
  // The values differ from the defaults checked further down (8 against 16, never against
  // automatic), so an option that was skipped would show.
  Arguments a("tavlorn-diff", {"-w8", "--context=2", "-q", "--color=never",
                               "--progress=always", "old.bin", "new.bin"});
  DiffCommandLine line = readDiffCommandLine(a.count(), a.argv());
  // The options mean something only if the reader asks for a run, so the test stops here otherwise
  // and prints the reader's complaint.
  ASSERT_EQ(line.word.command, Command::run) << problemOf(line.word);
  const DiffOptions& o = line.options;
  EXPECT_EQ(o.width, 8u);
  EXPECT_EQ(o.context, 2u);
  EXPECT_TRUE(o.brief);
  EXPECT_EQ(o.color, ColorWhen::never);
  EXPECT_EQ(o.progress, ProgressWhen::always);
  EXPECT_STREQ(o.oldPath, "old.bin");
  EXPECT_STREQ(o.newPath, "new.bin");

  Arguments plain("tavlorn-diff", {"a", "b"});
  DiffCommandLine defaults = readDiffCommandLine(plain.count(), plain.argv());
  EXPECT_EQ(defaults.options.width, 16u);
  EXPECT_EQ(defaults.options.color, ColorWhen::automatic);
  EXPECT_EQ(defaults.options.progress, ProgressWhen::automatic);
  EXPECT_FALSE(defaults.options.brief);
}

TEST(CompanionOptions, PatchReadsEachOption) {
  // Each switch is given once, and --no-text-check is the one that turns a setting off, hence the
  // separate EXPECT_FALSE.
  Arguments a("tavlorn-patch",
              {"-R", "--check", "--grow", "--new", "--hex-only",
               "--no-text-check", "--progress=never", "f.bin", "d.txt"});
  PatchCommandLine line = readPatchCommandLine(a.count(), a.argv());
  ASSERT_EQ(line.word.command, Command::run) << problemOf(line.word);
  const PatchOptions& o = line.options;
  EXPECT_TRUE(o.reverse && o.check && o.grow && o.makeNew);
  EXPECT_FALSE(o.textCheck);
  EXPECT_EQ(o.columns, DumpColumns::hexOnly);
  EXPECT_EQ(o.progress, ProgressWhen::never);
  EXPECT_STREQ(o.file, "f.bin");
  EXPECT_STREQ(o.dump, "d.txt");

  // Options after the operands count too; no DUMP is standard input.
  Arguments late("tavlorn-patch", {"f.bin", "--dry-run"});
  // getopt_long keeps its position in process-wide variables. A second read in the same process
  // finds these arguments only if the scan starts over.
  PatchCommandLine after = readPatchCommandLine(late.count(), late.argv());
  ASSERT_EQ(after.word.command, Command::run) << problemOf(after.word);
  EXPECT_TRUE(after.options.dryRun);
  EXPECT_STREQ(after.options.dump, "-");
}

TEST(CompanionOptions, FindReadsEachOption) {
  // Mixes -t and -e to show that patterns keep their order on the command line and that each
  // remembers its kind. As both operands come after such options, they are files and neither is
  // taken as a pattern.
  Arguments a("tavlorn-find",
              {"-i", "-t", "abc", "-e", "4D 5A", "-C1", "-m3", "--from=10",
               "--to=20", "--progress=always", "one.bin", "two.bin"});
  FindCommandLine line;
  readFindCommandLine(a.count(), a.argv(), line);
  ASSERT_EQ(line.word.command, Command::run) << problemOf(line.word);
  const FindOptions& o = line.options;
  ASSERT_EQ(o.patternCount, 2u);
  EXPECT_STREQ(o.patterns[0].text, "abc");
  EXPECT_TRUE(o.patterns[0].isText);
  EXPECT_STREQ(o.patterns[1].text, "4D 5A");
  EXPECT_FALSE(o.patterns[1].isText);
  EXPECT_TRUE(o.ignoreCase);
  EXPECT_EQ(o.context, 1u);
  EXPECT_TRUE(o.limited);
  EXPECT_EQ(o.maxCount, 3u);
  // The offsets are read as hexadecimal without a prefix: 10 is 16 and 20 is 32.
  EXPECT_EQ(o.from, 0x10u);
  EXPECT_EQ(o.to, 0x20u);
  EXPECT_EQ(o.progress, ProgressWhen::always);
  ASSERT_EQ(o.fileCount, 2);
  EXPECT_STREQ(o.files[0], "one.bin");
  EXPECT_STREQ(o.files[1], "two.bin");

  // Without -e or -t the first operand is the pattern.
  Arguments bare("tavlorn-find", {"4D5A"});
  FindCommandLine first;
  readFindCommandLine(bare.count(), bare.argv(), first);
  ASSERT_EQ(first.word.command, Command::run) << problemOf(first.word);
  ASSERT_EQ(first.options.patternCount, 1u);
  EXPECT_STREQ(first.options.patterns[0].text, "4D5A");
  // The only operand was used up as the pattern, so no file is left.
  EXPECT_EQ(first.options.fileCount, 0);
}

// What each refused list says, and that help and version win.
TEST(CompanionOptions, UsageErrorsAndCommands) {
  struct Row {
    // In the loop, a letter other than d or p selects tavlorn-find.
    char program;  // d, p or f
    std::vector<std::string> args;
    Command command;
    const char* problem;  // problem[: argument] for usage errors
  };
  // The help and version rows have an empty problem, matching what problemOf gives for them. Where
  // an argument follows the colon, it is the offending value or operand alone, without its option:
  // --color=blue is reported as blue.
  const Row rows[] = {
      {'d',
       {"-w0", "a", "b"},
       Command::usageError,
       "the width is a number from 1 to 100: 0"},
      {'d',
       {"-Cx", "a", "b"},
       Command::usageError,
       "the context is a number of lines: x"},
      {'d',
       {"--progress=x", "a", "b"},
       Command::usageError,
       "--progress takes auto, always or never: x"},
      {'d',
       {"--color=blue", "a", "b"},
       Command::usageError,
       "--color takes auto, always or never: blue"},
      {'d', {"a"}, Command::usageError, "OLD and NEW are needed"},
      {'d', {"a", "b", "c"}, Command::usageError, "too many arguments: c"},
      {'d',
       {"-", "-"},
       Command::usageError,
       "standard input can be OLD or NEW, not both"},
      {'d', {"a", "b", "--help"}, Command::help, ""},
      {'d', {"--version"}, Command::version, ""},
      {'p', {}, Command::usageError, "FILE is missing"},
      {'p',
       {"--check", "--dry-run", "f"},
       Command::usageError,
       "--check and --dry-run do not go together"},
      {'p',
       {"--hex-only", "--with-text", "f"},
       Command::usageError,
       "--hex-only and --with-text do not go together"},
      {'p',
       {"--recover", "f", "d"},
       Command::usageError,
       "--recover takes FILE alone: d"},
      {'p', {"f", "d", "e"}, Command::usageError, "too many arguments: e"},
      {'p',
       {"--progress=no", "f"},
       Command::usageError,
       "--progress takes auto, always or never: no"},
      {'p', {"-h"}, Command::help, ""},
      {'f', {}, Command::usageError, "PATTERN is missing"},
      {'f',
       {"-w101", "41"},
       Command::usageError,
       "the width is a number from 1 to 100: 101"},
      {'f',
       {"--from=10", "--to=10", "41"},
       Command::usageError,
       "--from must lie before --to"},
      {'f',
       {"--from=xyz", "41"},
       Command::usageError,
       "the offset is hexadecimal: xyz"},
      {'f', {"--version", "41"}, Command::version, ""},
  };
  FindCommandLine findLine;  // its problem may point into it
  for (const Row& r : rows) {
    const char* name = r.program == 'd'   ? "tavlorn-diff"
                       : r.program == 'p' ? "tavlorn-patch"
                                          : "tavlorn-find";
    // Lives to the end of the loop body, as the word read from it may point at its text when the
    // checks run.
    Arguments a(name, r.args);
    CommandWord word;
    if (r.program == 'd') {
      // Only the word is kept and the rest of the line is gone after this statement, so the word
      // must not point into the line itself. The same goes for tavlorn-patch below.
      word = readDiffCommandLine(a.count(), a.argv()).word;
    } else if (r.program == 'p') {
      word = readPatchCommandLine(a.count(), a.argv()).word;
    } else {
      readFindCommandLine(a.count(), a.argv(), findLine);
      word = findLine.word;
    }
    // The rows have no names, so the program and its printed arguments identify a failing one.
    std::string label =
        std::string(name) + " " + ::testing::PrintToString(r.args);
    EXPECT_EQ(word.command, r.command) << label << ": " << problemOf(word);
    EXPECT_EQ(problemOf(word), r.problem) << label;
  }
}

// getopt_long's own faults are kept as they are, for the program layer to
// word: an unknown letter, a missing value, an ambiguous start.
TEST(CompanionOptions, OptionFaultsAreKept) {
  // These checks look at the fault and its letter or name directly, not through problemOf, because
  // the message has not been worded yet.
  Arguments unknown("tavlorn-diff", {"-z", "a", "b"});
  CommandWord z = readDiffCommandLine(unknown.count(), unknown.argv()).word;
  EXPECT_EQ(z.command, Command::usageError);
  EXPECT_EQ(z.fault, OptionFault::invalid);
  EXPECT_EQ(z.letter, 'z');
  // The -w stands last, so there is no next argument for it to take as its value.
  Arguments missing("tavlorn-diff", {"a", "b", "-w"});
  CommandWord w = readDiffCommandLine(missing.count(), missing.argv()).word;
  EXPECT_EQ(w.fault, OptionFault::needsValue);
  EXPECT_EQ(w.letter, 'w');
  // More than one long option starts with --re, --recover among them. The fault keeps the name as
  // typed, dashes included, as there is no single option to report.
  Arguments ambiguous("tavlorn-patch", {"--re", "f"});
  CommandWord re =
      readPatchCommandLine(ambiguous.count(), ambiguous.argv()).word;
  EXPECT_EQ(re.fault, OptionFault::ambiguous);
  EXPECT_STREQ(re.name, "--re");
}

}  // namespace
}  // namespace tavlorn
