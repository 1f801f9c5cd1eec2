// End-to-end runs of the companions' command lines: every argument list
// with its exit code and message, and output that cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/companion_texts.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

const char patchHelp[] =
    "Usage: tavlorn-patch [OPTION]... FILE [DUMP]\n"
    "Write the bytes of the dump lines in DUMP into FILE at their offsets.\n"
    "DUMP is standard input when it is absent or -. The whole dump is checked\n"
    "first; if anything is wrong, nothing is written.\n"
    "\n"
    "  -R, --reverse      swap the roles of - and + lines (undo a diff)\n"
    "      --relocate     apply each hunk of a diff where its bytes are now\n"
    "                     (FILE is another version of OLD), and say where\n"
    "      --check        write nothing; exit 0 if FILE holds the dump "
    "already\n"
    "      --dry-run      check everything, write nothing, say what would be\n"
    "                     written\n"
    "      --grow         let lines reach past the end of FILE\n"
    "      --new          make FILE when it does not exist (a diff from an\n"
    "                     empty file makes it without)\n"
    "      --hex-only     read the pairs alone: the dump was made with -nc, "
    "or\n"
    "                     its character column does not matter (re-encoded)\n"
    "      --with-text    the dump has its character column\n"
    "      --no-text-check  do not compare the character column with the "
    "pairs\n"
    "      --recover      only put FILE back as it was before a patch that "
    "was\n"
    "                     interrupted (every run does that first)\n"
    "      --progress=WHEN  a progress line on standard error while FILE is\n"
    "                     rebuilt: auto (the default: when it is a terminal\n"
    "                     and standard output is not), always, never\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 written (with --check: FILE holds the dump), 1 an\n"
    "expectation or --check did not hold, 2 trouble; a run stopped by a\n"
    "signal leaves FILE as it was and ends by that signal (128 + N).\n";

const char diffHelp[] =
    "Usage: tavlorn-diff [OPTION]... OLD NEW\n"
    "Show the lines where OLD and NEW differ as dump lines: the old line\n"
    "behind -, the new one behind +. Where content moved, each change is a\n"
    "hunk, \"@@ -OFFSETh,N +OFFSETh,M @@\", with the lines of both files.\n"
    "tavlorn-patch OLD applies the output; tavlorn-patch -R NEW undoes it.\n"
    "OLD or NEW may be -, standard input.\n"
    "\n"
    "  -w, --width=N      bytes per line, 1 to 100 (default 16)\n"
    "  -C, --context=N    show up to N unchanged lines around each change\n"
    "  -q, --brief        only say whether the files differ\n"
    "      --color[=WHEN] colour the lines: auto (the default: on a terminal,\n"
    "                     unless NO_COLOR is set), always, never\n"
    "      --progress=WHEN  a progress line on standard error on long work:\n"
    "                     auto (the default: when it is a terminal and\n"
    "                     standard output is not), always, never\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 identical, 1 different, 2 trouble.\n";

const std::string patchVersion = versionLine("tavlorn-patch");
const std::string diffVersion = versionLine("tavlorn-diff");

class CompanionCommandLine : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    // A dump that would change ten.bin: a refused command line shows in
    // the file if it ran after all.
    writeFile(path("d.txt"), "00000000h: 41 A\n");
    ageFile("ten.bin");
    writeFile(path("old.bin"), "A");
    writeFile(path("new.bin"), "B");
  }

  void expectRow(const ArgumentList& row, const RunResult& result) {
    EXPECT_EQ(result.exitCode, row.code) << row.name << ": " << result.err;
    EXPECT_EQ(result.out, withLineEnds(row.out)) << row.name;
    if (row.systemCause && platformWord() == "Win32") {
      const std::string start = row.err.substr(0, row.err.rfind(": ") + 2);
      EXPECT_EQ(result.err.substr(0, start.size()), start) << row.name;
    } else {
      EXPECT_EQ(result.err, withLineEnds(row.err)) << row.name;
    }
    EXPECT_EQ(readFile(path("ten.bin")), "0123456789") << row.name;
    EXPECT_EQ(modified("ten.bin"), agedTime) << row.name;
    EXPECT_EQ(readFile(path("old.bin")), "A") << row.name;
    EXPECT_EQ(readFile(path("new.bin")), "B") << row.name;
  }
};

// Every refusal of tavlorn-patch's option reader, and help and version,
// wherever they stand. None of them touches FILE.
TEST_F(CompanionCommandLine, PatchArgumentLists) {
  const std::string tooMany = "too many arguments: ";
  const ArgumentList rows[] = {
      {"Help", {"-h"}, 0, patchHelp, ""},
      {"Version", {"--version"}, 0, patchVersion, ""},
      {"NoOperand", {}, 2, "", patchUsage("FILE is missing")},
      {"ThirdOperand",
       {"ten.bin", "d.txt", "extra"},
       2,
       "",
       patchUsage(tooMany + "extra")},
      {"UnknownShort",
       {"-x", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("invalid option -- 'x'")},
      {"UnknownLong",
       {"--frobnicate", "ten.bin"},
       2,
       "",
       patchUsage("unrecognized option '--frobnicate'")},
      {"ValueOnAFlag",
       {"--check=yes", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("option '--check' doesn't allow an argument")},
      {"AmbiguousPrefix",
       {"--he", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("option '--he' is ambiguous; possibilities: '--hex-only' "
                  "'--help'")},
      {"CheckWithDryRun",
       {"--check", "--dry-run", "ten.bin", "d.txt"},
       2,
       "",
       patchUsage("--check and --dry-run do not go together")},
  };
  for (const ArgumentList& row : rows) expectRow(row, patch(row.args));
}

// "--" ends the options: a file may be named -x.bin.
TEST_F(CompanionCommandLine, PatchDashDashEndsTheOptions) {
  RunResult dashed = patch({"--new", "--", "-x.bin", "d.txt"});
  EXPECT_EQ(dashed.exitCode, 0) << dashed.err;
  EXPECT_EQ(dashed.out, "");
  EXPECT_EQ(dashed.err, "");
  EXPECT_EQ(readFile(path("-x.bin")), "A");
  // And so may the dump.
  writeFile(path("-d.txt"), "00000000h: 42 B\n");
  RunResult dump = patch({"ten.bin", "--", "-d.txt"});
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_EQ(readFile(path("ten.bin")), "B123456789");
}

// Every refusal of tavlorn-diff's option reader with the limits of each
// value, and help and version. old.bin holds "A", new.bin "B".
TEST_F(CompanionCommandLine, DiffArgumentLists) {
  const std::string width = "the width is a number from 1 to 100";
  const std::string context = "the context is a number of lines";
  const std::string color = "--color takes auto, always or never";
  const std::string tooMany = "too many arguments: ";
  const std::string plain = diffOfAB("old.bin", 16);
  const ArgumentList rows[] = {
      {"Help", {"-h"}, 0, diffHelp, ""},
      {"Version", {"--version"}, 0, diffVersion, ""},
      {"OneOperand", {"old.bin"}, 2, "", diffUsage("OLD and NEW are needed")},
      {"WidthMissing",
       {"old.bin", "new.bin", "-w"},
       2,
       "",
       diffUsage("option requires an argument -- 'w'")},
      {"WidthLongMissing",
       {"old.bin", "new.bin", "--width"},
       2,
       "",
       diffUsage("option '--width' requires an argument")},
      // A width of 0 would divide by zero further on.
      {"WidthZero",
       {"-w0", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(width + ": 0")},
      {"WidthOne",
       {"-w1", "old.bin", "new.bin"},
       1,
       diffOfAB("old.bin", 1),
       ""},
      {"ContextPastMost",
       {"-C1844674407370955162", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(context + ": 1844674407370955162")},
      {"ColorAlone",
       {"--color", "old.bin", "new.bin"},
       1,
       diffOfAB("old.bin", 16, true),
       ""},
      {"ColorAutoOnAPipe",
       {"--color=auto", "old.bin", "new.bin"},
       1,
       plain,
       ""},
      {"ColorOtherWord",
       {"--color=sometimes", "old.bin", "new.bin"},
       2,
       "",
       diffUsage(color + ": sometimes")},
      // An optional value only follows "=": the next argument is OLD.
      {"ColorValueApart",
       {"--color", "never", "new.bin"},
       2,
       "",
       "tavlorn-diff: never: No such file or directory\n",
       true},
      {"Brief",
       {"-q", "old.bin", "new.bin"},
       1,
       "Files old.bin and new.bin differ\n",
       ""},
  };
  for (const ArgumentList& row : rows) expectRow(row, diff(row.args));
}

// "--" ends the options: OLD may be named -x.bin.
TEST_F(CompanionCommandLine, DiffDashDashEndsTheOptions) {
  writeFile(path("-x.bin"), "A");
  RunResult dashed = diff({"--", "-x.bin", "new.bin"});
  EXPECT_EQ(dashed.exitCode, 1) << dashed.err;
  EXPECT_EQ(dashed.out, withLineEnds(diffOfAB("-x.bin", 16)));
  EXPECT_EQ(dashed.err, "");
}

// Output that cannot be written is trouble (2), never success or a
// difference, and said so with the cause; the files stay as they were.
class CompanionOutput : public FolderTest {
 protected:
  // The message of a lost write on standard output, for a cause that
  // Windows words in its own way.
  void expectLost(const RunResult& result, const std::string& program,
                  const std::string& cause, const std::string& label) {
    EXPECT_EQ(result.exitCode, 2) << label << ": " << result.err;
    EXPECT_EQ(result.out, "") << label;
    const std::string start = program + ": standard output: ";
    if (platformWord() == "Win32") {
      EXPECT_EQ(result.err.substr(0, start.size()), start) << label;
      EXPECT_GT(result.err.size(), start.size() + lineEnd().size()) << label;
      return;
    }
    EXPECT_EQ(result.err, start + cause + "\n") << label;
  }
};

TEST_F(CompanionOutput, FullStdoutEndsWithTwo) {
  writeFile(path("d.txt"), "00000000h: 41 A\n");
  ageFile("ten.bin");
  writeFile(path("old.bin"), "A");
  writeFile(path("new.bin"), "B");
  ageFile("old.bin");
  ageFile("new.bin");
  options_.stdoutMode = StdoutMode::toFile;
  options_.stdoutPath = "/dev/full";
  struct Row {
    const char* name;
    bool isPatch;
    std::vector<std::string> args;
    bool lost;
  };
  const Row rows[] = {
      {"PatchDryRun", true, {"--dry-run", "ten.bin", "d.txt"}, true},
      {"PatchHelp", true, {"--help"}, true},
      {"PatchHelpShort", true, {"-h"}, true},
      {"PatchVersion", true, {"--version"}, true},
      {"DiffHelp", false, {"--help"}, true},
      {"DiffVersion", false, {"--version"}, true},
      {"DiffDiffers", false, {"old.bin", "new.bin"}, true},
      {"DiffBrief", false, {"-q", "old.bin", "new.bin"}, true},
      // Nothing to write is no failure.
      {"DiffIdentical", false, {"old.bin", "old.bin"}, false},
  };
  for (const Row& row : rows) {
    RunResult result = row.isPatch ? patch(row.args) : diff(row.args);
    if (row.lost) {
      expectLost(result, row.isPatch ? "tavlorn-patch" : "tavlorn-diff",
                 "No space left on device", row.name);
    } else {
      EXPECT_EQ(result.exitCode, 0) << row.name << ": " << result.err;
      EXPECT_EQ(result.err, "") << row.name;
    }
    EXPECT_EQ(readFile(path("ten.bin")), "0123456789") << row.name;
    EXPECT_EQ(modified("ten.bin"), agedTime) << row.name;
    EXPECT_EQ(readFile(path("old.bin")), "A") << row.name;
    EXPECT_EQ(readFile(path("new.bin")), "B") << row.name;
    EXPECT_EQ(modified("old.bin"), agedTime) << row.name;
  }
}

// A standard output closed at start is named with its cause too.
TEST_F(CompanionOutput, ClosedStdoutIsReported) {
  if (underEmulator()) GTEST_SKIP() << "a closed descriptor is a POSIX case";
  writeFile(path("old.bin"), "A");
  writeFile(path("new.bin"), "B");
  options_.stdoutMode = StdoutMode::closed;
  expectLost(diff({"old.bin", "new.bin"}), "tavlorn-diff",
             "Bad file descriptor", "Diff");
  expectLost(patch({"--version"}), "tavlorn-patch", "Bad file descriptor",
             "Patch");
}

// A write that is lost only shows when standard output is closed: the run
// must not end as if all had arrived.
TEST_F(CompanionOutput, FailedCloseOfStdoutIsReported) {
#ifdef TAVLORN_CLOSE_FAILS_SHIM
  if (underEmulator()) GTEST_SKIP() << "the shim works on Linux programs only";
  writeFile(path("old.bin"), "A");
  writeFile(path("new.bin"), "B");
  options_.environment = {std::string("LD_PRELOAD=") +
                          TAVLORN_CLOSE_FAILS_SHIM};
  options_.stdoutMode = StdoutMode::toFile;
  options_.stdoutPath = path("close-fails.txt");
  expectLost(diff({"old.bin", "new.bin"}), "tavlorn-diff", "Input/output error",
             "Diff");
  expectLost(patch({"--help"}), "tavlorn-patch", "Input/output error", "Patch");
  // Into another file the close succeeds, and so does the run.
  options_.stdoutPath = path("other.txt");
  RunResult clean = diff({"old.bin", "new.bin"});
  EXPECT_EQ(clean.exitCode, 1);
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(readFile(path("other.txt")), withLineEnds(diffOfAB("old.bin", 16)));
#else
  GTEST_SKIP() << "needs the Linux close shim";
#endif
}

// A diff too long to ever finish, every line of a 1 TiB file against an
// empty one, ends as soon as its output is lost or its reader has gone:
// with the message and 2 on a full disk, quietly with 1 when the reader
// went away, as it saw that the files differ.
TEST_F(CompanionOutput, DiffStopsWhenOutputEnds) {
  writeFile(path("old.bin"), "");
  makeSparse("huge.bin", off_t(1) << 40, 0, "x");
  options_.stdoutMode = StdoutMode::toFile;
  options_.stdoutPath = "/dev/full";
  RunResult full = diff({"old.bin", "huge.bin"});
  EXPECT_FALSE(full.timedOut);
  expectLost(full, "tavlorn-diff", "No space left on device", "Full");
  options_.stdoutMode = StdoutMode::closeEarly;
  options_.closeAfter = 1;
  RunResult gone = diff({"old.bin", "huge.bin"});
  EXPECT_FALSE(gone.timedOut);
  EXPECT_EQ(gone.exitCode, 1) << gone.err;
  EXPECT_EQ(gone.err, "");
}

}  // namespace
}  // namespace tavlorn_test
