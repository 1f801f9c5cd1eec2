// The progress line of the companions, through a real terminal: on long
// work (made long by reads slowed under strace) it shows on standard error
// and is erased at the end, and what the run writes is the same as without
// it; never on a pipe, nor with --progress=never.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"

namespace tavlorn_test {
namespace {

class Progress : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    tracer_ = strace();
  }

  // A run of `tool` with its reads slowed down (each pread64 or read by
  // `delay` microseconds), standard output into out.txt, standard error as
  // `errMode` says. Not through a wrapper: its own reads would be slowed
  // too, and valgrind's are a thousand before the program starts.
  RunResult slowed(const std::string& tool,
                   const std::vector<std::string>& args, StderrMode errMode,
                   const char* delay = "40000",
                   const char* calls = "pread64,read") {
    RunOptions run = traced(options_, tracer_);
    run.stdoutMode = StdoutMode::toFile;
    run.stdoutPath = path("out.txt");
    run.stderrMode = errMode;
    std::vector<std::string> words = {
        "-f", "-qq",
        "-o", "/dev/null",
        "-e", std::string("inject=") + calls + ":delay_exit=" + delay,
        tool};
    words.insert(words.end(), args.begin(), args.end());
    return runTool(words, run);
  }

  // That the progress line was shown, its program named, and erased last:
  // blanks between two carriage returns end what went to the terminal.
  void expectShownAndErased(const RunResult& run, const std::string& start,
                            const std::string& label) {
    EXPECT_EQ(run.err.compare(0, 1 + start.size(), "\r" + start), 0)
        << label << ": " << run.err;
    std::size_t last = run.err.rfind('\r', run.err.size() - 2);
    ASSERT_NE(last, std::string::npos) << label;
    std::string erased = run.err.substr(last);
    EXPECT_EQ(erased.back(), '\r') << label;
    EXPECT_EQ(erased.find_first_not_of(" ", 1), erased.size() - 1) << label;
    EXPECT_GT(erased.size(), start.size()) << label << " (erased too little)";
  }

  const char* tracer_ = nullptr;
};

TEST_F(Progress, DiffShowsItOnATerminalAndErasesIt) {
  if (underEmulator()) GTEST_SKIP() << "a Unix terminal is no Windows console";
  if (underWrapper()) GTEST_SKIP() << "the wrapper's reads would be slowed";
  if (!tracer_) GTEST_SKIP() << "strace is not installed";
  // 12 blocks a file, so that the slowed reads take about a second.
  const std::string before = patterned(12 << 20, 3);
  std::string after = before;
  after[after.size() - 5] ^= 1;
  writeFile(path("old.bin"), before);
  writeFile(path("new.bin"), after);
  RunResult shown =
      slowed(diffToolPath(), {"old.bin", "new.bin"}, StderrMode::terminal);
  EXPECT_EQ(shown.exitCode, 1) << shown.err;
  expectShownAndErased(shown, "tavlorn-diff: comparing ", "auto");
  const std::string withProgress = readFile(path("out.txt"));
  RunResult never =
      slowed(diffToolPath(), {"--progress=never", "old.bin", "new.bin"},
             StderrMode::terminal, "0");
  EXPECT_EQ(never.exitCode, 1) << never.err;
  EXPECT_EQ(never.err, "");
  EXPECT_TRUE(readFile(path("out.txt")) == withProgress)
      << "the output differs with the progress line";
  RunResult piped =
      slowed(diffToolPath(), {"old.bin", "new.bin"}, StderrMode::capture);
  EXPECT_EQ(piped.exitCode, 1) << piped.err;
  EXPECT_EQ(piped.err, "") << "auto shows nothing on a pipe";
  RunResult always =
      slowed(diffToolPath(), {"--progress=always", "old.bin", "new.bin"},
             StderrMode::capture);
  EXPECT_EQ(always.exitCode, 1) << always.err;
  expectShownAndErased(always, "tavlorn-diff: comparing ", "always");
}

// A rebuild (a diff of hunks) copies FILE's bytes: its line while it does,
// and the file rebuilt as without it.
TEST_F(Progress, PatchShowsItWhileItRebuilds) {
  if (underEmulator()) GTEST_SKIP() << "a Unix terminal is no Windows console";
  if (underWrapper()) GTEST_SKIP() << "the wrapper's reads would be slowed";
  if (!tracer_) GTEST_SKIP() << "strace is not installed";
  const std::string before = patterned(4 << 20, 5);
  std::string after = before;
  after.insert(2 << 20, "inserted");
  writeFile(path("old.bin"), before);
  writeFile(path("new.bin"), after);
  RunResult d = diff({"old.bin", "new.bin"});
  ASSERT_EQ(d.exitCode, 1) << d.err;
  writeFile(path("d.txt"), d.out);
  writeFile(path("f.bin"), before);
  RunResult shown = slowed(patchToolPath(), {"f.bin", "d.txt"},
                           StderrMode::terminal, "700000", "copy_file_range");
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  expectShownAndErased(shown, "tavlorn-patch: rebuilding ", "auto");
  EXPECT_TRUE(readFile(path("f.bin")) == after);
  writeFile(path("f.bin"), before);
  RunResult never =
      slowed(patchToolPath(), {"--progress=never", "f.bin", "d.txt"},
             StderrMode::terminal, "0", "copy_file_range");
  EXPECT_EQ(never.exitCode, 0) << never.err;
  EXPECT_EQ(never.err, "");
  EXPECT_TRUE(readFile(path("f.bin")) == after);
}

// A search of a file whose size is known says how far of it.
TEST_F(Progress, FindShowsItWhileItSearches) {
  if (underEmulator()) GTEST_SKIP() << "a Unix terminal is no Windows console";
  if (underWrapper()) GTEST_SKIP() << "the wrapper's reads would be slowed";
  if (!tracer_) GTEST_SKIP() << "strace is not installed";
  writeFile(path("big.bin"), patterned(12 << 20, 7) + "needle");
  RunResult shown =
      slowed(findToolPath(), {"-t", "needle", "big.bin"}, StderrMode::terminal);
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  expectShownAndErased(shown, "tavlorn-find: searching ", "auto");
  const std::string hits = readFile(path("out.txt"));
  RunResult piped = slowed(findToolPath(), {"-t", "needle", "big.bin"},
                           StderrMode::capture, "0");
  EXPECT_EQ(piped.err, "");
  EXPECT_TRUE(readFile(path("out.txt")) == hits);
}

TEST_F(Progress, TheOptionTakesThreeWords) {
  RunResult wrong = diff({"--progress=sometimes", "ten.bin", "ten.bin"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_EQ(wrong.err,
            withLineEnds("tavlorn-diff: --progress takes auto, always or "
                         "never: sometimes\n"
                         "Try 'tavlorn-diff --help' for more information.\n"));
  RunResult alone = diff({"--progress", "ten.bin", "ten.bin"});
  EXPECT_EQ(alone.exitCode, 2);
  EXPECT_EQ(patch({"--progress=no", "ten.bin", "d.txt"}).exitCode, 2);
  EXPECT_EQ(find({"--progress=no", "-t", "1", "ten.bin"}).exitCode, 2);
}

}  // namespace
}  // namespace tavlorn_test
