// End-to-end runs of tavlorn-patch killed at every point that changes a
// file, then recovered: FILE is the old file or the new one every time, and
// no journal or staged file stays. The kills come from strace, which makes
// the Nth call of a system call deliver SIGKILL instead; the runs of one
// case go on, N by N, until a run ends by itself. Signals that the program
// catches end the run with FILE as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

using PatchCrash = FolderTest;

// The names in the folder that a run may leave: journals and staged files.
std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> found;
  for (const char* suffix : {".tavlorn-journal", ".tavlorn-patch-0",
                             ".tavlorn-patch-1", ".tavlorn-patch-2"})
    if (fileExists(dir + "/f.bin" + suffix)) found.push_back(suffix);
  return found;
}

// strace's arguments for a run of tavlorn-patch with `args` and the fault
// `inject`; tavlorn-patch through the wrapper, if there is one, so that the
// wrapper checks it and not strace. strace ends as the run did.
std::vector<std::string> tracedPatch(const std::string& inject,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> words = {"-f",        "-qq", "-o",
                                    "/dev/null", "-e",  inject};
  const std::vector<std::string> tool = wrappedTool(patchToolPath());
  words.insert(words.end(), tool.begin(), tool.end());
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// A patch killed at each system call of the kinds that change the disk,
// one kind of patch a test so that they run side by side: in place over
// several blocks of the journal and of the writes, grown, cut, and a new
// FILE.
class PatchCrashKilled : public FolderTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(PatchCrashKilled, AtEveryPointLeavesOldOrNew) {
  if (underEmulator()) GTEST_SKIP() << "strace traces this platform's programs";
  // A wrapper's own calls (valgrind opens a hundred files of its own) would
  // be points too, each a run that costs a second under it.
  if (underWrapper()) GTEST_SKIP() << "the wrapper's calls would be counted";
  const char* tracer = strace();
  if (!tracer) GTEST_SKIP() << "strace is not installed";
  struct Case {
    const char* name;
    bool exists;  // FILE is there before
    std::string before, after;
    std::vector<std::string> flags;
  };
  const std::string old = patterned(200 * 1024, 1);
  const std::string edited = patterned(200 * 1024, 2);
  const Case cases[] = {
      {"InPlace", true, old, edited, {}},
      {"Grown", true, old.substr(0, 100 * 1024), edited, {"--grow"}},
      {"Cut", true, old, edited.substr(0, 50 * 1024), {}},
      {"New", false, "", edited, {"--new"}},
  };
  const char* calls[] = {"openat", "pwrite64",  "ftruncate", "fsync",
                         "unlink", "renameat2", "link"};
  bool known = false;
  for (const Case& c : cases) {
    if (std::string(c.name) != GetParam()) continue;
    known = true;
    // The dump that makes `after` of `before`: the new bytes, and a size
    // line where the size changes.
    writeFile(path("new.bin"), c.after);
    dumpWith({}, "new.bin", "lines.txt");
    std::string dump = readFile(path("lines.txt"));
    if (c.exists && c.after.size() < c.before.size())
      dump = "+size " + std::to_string(c.after.size()) + "\n" + dump;
    writeFile(path("d.txt"), dump);
    int points = 0;
    for (const char* call : calls) {
      for (int n = 1;; ++n) {
        std::string label =
            std::string(c.name) + " " + call + " #" + std::to_string(n);
        removeTree(path("f.bin"));
        if (c.exists) writeFile(path("f.bin"), c.before);
        RunOptions killed = traced(options_, tracer);
        std::vector<std::string> args = {
            "-f",
            "-qq",
            "-o",
            "/dev/null",
            "-e",
            std::string("inject=") + call +
                ":signal=SIGKILL:when=" + std::to_string(n),
            patchToolPath()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back("f.bin");
        args.push_back("d.txt");
        RunResult run = runTool(args, killed);
        bool wasKilled = run.exitCode == -1 || run.exitCode == 137;
        if (!wasKilled) {
          EXPECT_EQ(run.exitCode, 0) << label << run.err;
        } else {
          ++points;
        }
        RunResult back = patch({"--recover", "f.bin"});
        EXPECT_EQ(back.exitCode, 0) << label << back.err;
        std::string now = fileExists(path("f.bin")) ? readFile(path("f.bin"))
                                                    : std::string("(none)");
        bool oldOne = c.exists ? now == c.before : now == "(none)";
        EXPECT_TRUE(oldOne || now == c.after)
            << label << ": " << now.size() << " bytes, neither old nor new";
        EXPECT_EQ(leftovers(dir_), std::vector<std::string>{}) << label;
        if (!wasKilled) break;
        if (n > 200) {
          ADD_FAILURE() << label << ": never ends by itself";
          break;
        }
      }
    }
    std::printf("[ crash    ] %s: %d points, each old or new after --recover\n",
                c.name, points);
    EXPECT_GT(points, 5) << c.name;
  }
  EXPECT_TRUE(known) << "no kind of patch named " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PatchCrashKilled,
                         ::testing::Values("InPlace", "Grown", "Cut", "New"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// SIGINT, SIGTERM and SIGHUP are caught: at a safe point the run stops, puts
// FILE back as it was (or leaves no new FILE), says so, and ends by that
// signal, so that a shell's loop stops too. The signal arrives at the first
// flush to the disk, when the journal of an in-place patch is complete and
// FILE about to change. One that the run was started with ignored (nohup, a
// background job) stays ignored: the patch goes on.
TEST_F(PatchCrash, CaughtSignalsLeaveFileAsItWas) {
  if (underEmulator()) GTEST_SKIP() << "strace traces this platform's programs";
  const char* tracer = strace();
  if (!tracer) GTEST_SKIP() << "strace is not installed";
  const std::string old = patterned(100 * 1024, 3);
  writeFile(path("new.bin"), patterned(100 * 1024, 4));
  dumpWith({}, "new.bin", "d.txt");
  struct Case {
    const char* signal;
    int number;
  };
  const Case cases[] = {{"SIGINT", 2}, {"SIGTERM", 15}, {"SIGHUP", 1}};
  for (const Case& c : cases) {
    const std::string inject =
        std::string("inject=fsync:signal=") + c.signal + ":when=1";
    for (bool exists : {true, false}) {
      std::string label =
          std::string(c.signal) + (exists ? " in place" : " new");
      removeTree(path("f.bin"));
      if (exists) writeFile(path("f.bin"), old);
      RunResult run = runTool(tracedPatch(inject, {"--new", "f.bin", "d.txt"}),
                              traced(options_, tracer));
      EXPECT_EQ(run.signal, c.number) << label << run.err;
      EXPECT_EQ(run.err, exists ? "tavlorn-patch: f.bin: stopped by a signal; "
                                  "left as it was\n"
                                : "tavlorn-patch: f.bin: stopped by a signal; "
                                  "not made\n")
          << label;
      if (exists) {
        EXPECT_EQ(readFile(path("f.bin")), old) << label;
      } else {
        EXPECT_FALSE(fileExists(path("f.bin"))) << label;
      }
      EXPECT_EQ(leftovers(dir_), std::vector<std::string>{}) << label;
    }
    // Started with the signal ignored: it does not stop the run.
    writeFile(path("f.bin"), old);
    RunOptions ignoring = traced(options_, "/bin/sh");
    std::vector<std::string> shell = {
        "-c", std::string("trap '' ") + (c.signal + 3) + "; exec \"$0\" \"$@\"",
        tracer};
    const std::vector<std::string> patchRun =
        tracedPatch(inject, {"f.bin", "d.txt"});
    shell.insert(shell.end(), patchRun.begin(), patchRun.end());
    RunResult run = runTool(shell, ignoring);
    EXPECT_EQ(run.exitCode, 0) << c.signal << " ignored: " << run.err;
    EXPECT_EQ(readFile(path("f.bin")), readFile(path("new.bin")))
        << c.signal << " ignored";
  }
}

// A signal while a diff of many hunks rebuilds FILE cuts the dump's second
// reading short: the run says it was stopped, and not that the dump changed.
TEST_F(PatchCrash, SignalDuringARebuildSaysOnlyThat) {
  if (underEmulator()) GTEST_SKIP() << "strace traces this platform's programs";
  const char* tracer = strace();
  if (!tracer) GTEST_SKIP() << "strace is not installed";
  const std::string old = patterned(3 << 20, 6);
  std::string young;
  for (std::size_t at = 0; at < old.size(); at += 5000)
    young += old.substr(at, 5000) + "XY";
  writeFile(path("old.bin"), old);
  writeFile(path("new.bin"), young);
  RunResult made = diff({"old.bin", "new.bin"});
  ASSERT_EQ(made.exitCode, 1) << made.err;
  writeFile(path("d.txt"), made.out);
  for (const char* call : {"pwrite64", "lseek"}) {
    writeFile(path("f.bin"), old);
    RunResult run = runTool(
        tracedPatch(std::string("inject=") + call + ":signal=SIGINT:when=20",
                    {"f.bin", "d.txt"}),
        traced(options_, tracer));
    EXPECT_EQ(run.signal, 2) << call << run.err;
    EXPECT_EQ(run.err,
              "tavlorn-patch: f.bin: stopped by a signal; left as it was\n")
        << call;
    EXPECT_EQ(readFile(path("f.bin")), old) << call;
    EXPECT_EQ(leftovers(dir_), std::vector<std::string>{}) << call;
  }
}

// What a run finds: a journal cut short, one of another file, one whose
// FILE is gone, one already played back (a second recovery finds nothing).
TEST_F(PatchCrash, JournalsFound) {
  if (underEmulator()) GTEST_SKIP() << "strace traces this platform's programs";
  const char* tracer = strace();
  if (!tracer) GTEST_SKIP() << "strace is not installed";
  const std::string old = patterned(4096, 5);
  writeFile(path("new.bin"), patterned(4096, 6));
  dumpWith({}, "new.bin", "d.txt");
  // A journal made whole: the run killed at the flush of FILE.
  auto interrupted = [&] {
    writeFile(path("f.bin"), old);
    runTool(
        tracedPatch("inject=fsync:signal=SIGKILL:when=2", {"f.bin", "d.txt"}),
        traced(options_, tracer));
    ASSERT_TRUE(fileExists(path("f.bin.tavlorn-journal")));
  };
  interrupted();
  RunResult first = patch({"--recover", "f.bin"});
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(first.err,
            "tavlorn-patch: f.bin: restored from an interrupted patch\n");
  EXPECT_EQ(readFile(path("f.bin")), old);
  RunResult again = patch({"--recover", "f.bin"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.err, "");

  // A run with work to do restores first, then patches.
  interrupted();
  RunResult run = patch({"f.bin", "d.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err,
            "tavlorn-patch: f.bin: restored from an interrupted patch\n");
  EXPECT_EQ(readFile(path("f.bin")), patterned(4096, 6));

  // Cut short: its trailer is gone, so FILE was never touched.
  interrupted();
  std::string journal = readFile(path("f.bin.tavlorn-journal"));
  writeFile(path("f.bin.tavlorn-journal"),
            journal.substr(0, journal.size() - 1));
  writeFile(path("f.bin"), "untouched");
  RunResult cut = patch({"--recover", "f.bin"});
  EXPECT_EQ(cut.exitCode, 0);
  EXPECT_EQ(cut.err,
            "tavlorn-patch: f.bin: removed the journal of a patch that was "
            "stopped before it wrote anything\n");
  EXPECT_EQ(readFile(path("f.bin")), "untouched");
  EXPECT_FALSE(fileExists(path("f.bin.tavlorn-journal")));

  // Of another file: FILE was replaced since. Nothing is played back, the
  // journal stays, and --check and --dry-run say so too.
  interrupted();
  writeFile(path("other.bin"), "another file");
  ASSERT_EQ(rename(path("other.bin").c_str(), path("f.bin").c_str()), 0);
  RunResult other = patch({"--recover", "f.bin"});
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_EQ(other.err,
            "tavlorn-patch: f.bin: its journal f.bin.tavlorn-journal is of "
            "another file, or of one that is gone; left as it is\n");
  EXPECT_EQ(readFile(path("f.bin")), "another file");
  EXPECT_TRUE(fileExists(path("f.bin.tavlorn-journal")));
  RunResult check = patch({"--check", "f.bin", "d.txt"});
  EXPECT_EQ(check.exitCode, 2);
  EXPECT_EQ(check.err, other.err);

  // FILE gone: the journal stays for whoever brings FILE back.
  ASSERT_EQ(unlink(path("f.bin").c_str()), 0);
  RunResult gone = patch({"--recover", "f.bin"});
  EXPECT_EQ(gone.exitCode, 2);
  EXPECT_TRUE(fileExists(path("f.bin.tavlorn-journal")));
}

}  // namespace
}  // namespace tavlorn_test
