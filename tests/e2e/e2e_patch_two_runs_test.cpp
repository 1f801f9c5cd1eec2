// Two runs of tavlorn-patch on one FILE at once: the race shim starts the
// second (or a crash, or a lock of its own) at a chosen moment of the
// first. The second is refused while the first holds FILE, its journal or
// its staged file, and takes nothing of them; the first ends as if alone,
// or says why it did not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

class TwoRuns : public FolderTest {
 protected:
  // The runs' folder, afresh: FILE "ABCD" and a dump that makes it "AZCD".
  void startFolder() {
    removeTree(path("w"));
    ASSERT_EQ(mkdir(path("w").c_str(), 0755), 0);
    options_.directory = path("w");
    writeFile(path("w/f.bin"), "ABCD");
    writeFile(path("w/d.txt"), "00000001h: 5A Z\n");
  }
};

const char busy[] = "tavlorn-patch: f.bin: is being patched by another run\n";

// A diff of hunks that puts two bytes for one into "ABCD": FILE is rebuilt.
const char grows[] =
    "-size 4\n+size 5\n@@ -00000001h,1 +00000001h,2 @@\n"
    "-00000000h: 41 42 43 44 ABCD\n"
    "+00000000h: 41 58 59 43 44 AXYCD\n";

TEST_F(TwoRuns, SecondRunAtAChosenMoment) {
#ifdef TAVLORN_FAILS_SHIM
  if (underEmulator()) GTEST_SKIP() << "the shim works on Linux programs only";
  struct Row {
    const char* name;
    const char* call;  // the first run's call at which the second starts
    const char* on;    // on the file of this name
    std::vector<std::string> first;
    std::string second;  // its arguments, as the shell reads them
    int firstCode;
    std::string firstErr;
    int secondCode;
    std::string secondErr;
    const char* file;  // FILE, and its bytes after both
    std::string bytes;
    const char* fails = "";  // whose flushes fail in the first run
  };
  const std::string newFile = std::string("\0Z", 2);
  const Row rows[] = {
      // FILE written in place, not yet committed: its journal whole.
      {"WriterWhileInPlace",
       "fsync",
       "f.bin",
       {"f.bin", "d.txt"},
       "f.bin d2.txt",
       0,
       "",
       2,
       busy,
       "f.bin",
       "AZCD"},
      {"CheckWhileInPlace",
       "fsync",
       "f.bin",
       {"f.bin", "d.txt"},
       "--check f.bin d.txt",
       0,
       "",
       2,
       busy,
       "f.bin",
       "AZCD"},
      {"RecoveryWhileInPlace",
       "fsync",
       "f.bin",
       {"f.bin", "d.txt"},
       "--recover f.bin",
       0,
       "",
       2,
       busy,
       "f.bin",
       "AZCD"},
      // The commit: FILE is held until its journal is gone.
      {"WriterAtTheCommit",
       "unlink",
       "f.bin.tavlorn-journal",
       {"f.bin", "d.txt"},
       "f.bin d2.txt",
       0,
       "",
       2,
       busy,
       "f.bin",
       "AZCD"},
      // FILE rebuilt: held until the staged file has its name.
      {"WriterWhileRebuilt",
       "rename",
       "f.bin",
       {"f.bin", "h.txt"},
       "f.bin d2.txt",
       0,
       "",
       2,
       busy,
       "f.bin",
       "AXYCD"},
      // A journal that cannot be flushed goes, held to the last.
      {"WriterWhileTheJournalGoes",
       "unlink",
       "f.bin.tavlorn-journal",
       {"f.bin", "d.txt"},
       "f.bin d2.txt",
       2,
       "tavlorn-patch: f.bin: the journal cannot be written: Input/output "
       "error\n",
       2,
       busy,
       "f.bin",
       "ABCD",
       "f.bin.tavlorn-journal"},
      // Two new FILEs: the second leaves the first's staged file alone, and
      // the first leaves the FILE that appeared meanwhile.
      {"NewWhileAnotherIsStaged",
       "rename",
       "n.bin",
       {"--new", "n.bin", "d.txt"},
       "--new n.bin d2.txt",
       2,
       "tavlorn-patch: n.bin: appeared while it was being built; left as it "
       "is\n",
       0,
       "",
       "n.bin",
       std::string("\0\0Y", 3)},
  };
  for (const Row& r : rows) {
    startFolder();
    writeFile(path("w/d2.txt"), "00000002h: 59 Y\n");
    writeFile(path("w/h.txt"), grows);
    // The second run's outcome, and whether FILE and the journal were
    // locked then.
    const std::string second =
        "'" + patchToolPath() + "' " + r.second +
        " > second.out 2> second.err; echo $? > second.code; "
        "flock -n f.bin true; echo $? > file.code; "
        "if [ -e f.bin.tavlorn-journal ]; then "
        "flock -n f.bin.tavlorn-journal true; echo $? > journal.code; fi";
    options_.environment = {std::string("LD_PRELOAD=") + TAVLORN_FAILS_SHIM,
                            std::string("TAVLORN_RACE_CALL=") + r.call,
                            std::string("TAVLORN_RACE_NAME=") + r.on,
                            "TAVLORN_RACE_RUN=" + second};
    if (*r.fails)
      options_.environment.push_back(std::string("TAVLORN_FSYNC_FAILS=") +
                                     r.fails);
    RunResult result = patch(r.first);
    EXPECT_EQ(result.exitCode, r.firstCode) << r.name << ": " << result.err;
    EXPECT_EQ(result.err, r.firstErr) << r.name;
    EXPECT_EQ(readFile(path("w/second.code")),
              std::to_string(r.secondCode) + "\n")
        << r.name;
    EXPECT_EQ(readFile(path("w/second.err")), r.secondErr) << r.name;
    EXPECT_EQ(readFile(path("w/second.out")), "") << r.name;
    // FILE, when the first run patches it, is held by it at the moment; so
    // is a journal there then.
    if (std::string(r.file) == "f.bin") {
      EXPECT_EQ(readFile(path("w/file.code")), "1\n") << r.name;
    }
    if (fileExists(path("w/journal.code"))) {
      EXPECT_EQ(readFile(path("w/journal.code")), "1\n") << r.name;
    }
    EXPECT_EQ(readFile(path(std::string("w/") + r.file)), r.bytes) << r.name;
    // Neither run leaves a journal or a staged file behind.
    for (const char* name : {"f.bin.tavlorn-journal", "f.bin.tavlorn-patch-0",
                             "f.bin.tavlorn-patch-1", "n.bin.tavlorn-patch-0",
                             "n.bin.tavlorn-patch-1"})
      EXPECT_FALSE(fileExists(path(std::string("w/") + name)))
          << r.name << ": " << name << " left";
  }
#else
  GTEST_SKIP() << "needs the Linux shim";
#endif
}

// A journal that another run holds (a run of an older version locks only
// its journal) is that run's: recovery leaves it and FILE alone, and plays
// it back once it is let go.
TEST_F(TwoRuns, RecoveryLeavesAJournalAnotherRunHolds) {
#ifdef TAVLORN_FAILS_SHIM
  if (underEmulator()) GTEST_SKIP() << "the shim works on Linux programs only";
  startFolder();
  // Killed with FILE written and its journal whole.
  options_.environment = {std::string("LD_PRELOAD=") + TAVLORN_FAILS_SHIM,
                          "TAVLORN_RACE_CALL=fsync", "TAVLORN_RACE_NAME=f.bin",
                          "TAVLORN_RACE_RUN=kill -9 $PPID"};
  RunResult killed = patch({"f.bin", "d.txt"});
  ASSERT_EQ(killed.signal, 9) << killed.err;
  ASSERT_EQ(readFile(path("w/f.bin")), "AZCD");
  options_.environment.clear();
  int held = open(path("w/f.bin.tavlorn-journal").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  RunResult refused = patch({"--recover", "f.bin"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, busy);
  EXPECT_EQ(readFile(path("w/f.bin")), "AZCD");
  EXPECT_TRUE(fileExists(path("w/f.bin.tavlorn-journal")));
  close(held);
  RunResult recovered = patch({"--recover", "f.bin"});
  EXPECT_EQ(recovered.exitCode, 0);
  EXPECT_EQ(recovered.err,
            "tavlorn-patch: f.bin: restored from an interrupted patch\n");
  EXPECT_EQ(readFile(path("w/f.bin")), "ABCD");
  EXPECT_FALSE(fileExists(path("w/f.bin.tavlorn-journal")));
#else
  GTEST_SKIP() << "needs the Linux shim";
#endif
}

}  // namespace
}  // namespace tavlorn_test
