// Power cuts at every point of a patch: in place through the journal, grown,
// cut shorter, rebuilt from hunks, and a new FILE. The power-cut shim logs
// what each run does to FILE's folder and kills it at a chosen call; what a
// disk would then hold is put in place (support/power_cut.h), with what was
// not flushed lost or kept, and the next run's recovery leaves FILE as it
// was or as the patch makes it, never between; once a run has said it is
// done, FILE stays patched whatever the power does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/power_cut.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

class PowerCut : public FolderTest {
 protected:
  // FILE's folder afresh, with FILE holding `old` (none for "").
  void startFolder(const std::string& old) {
    removeTree(path("w"));
    removeTree(path("stash"));
    ASSERT_EQ(mkdir(path("w").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("stash").c_str(), 0700), 0);
    if (!old.empty()) writeFile(path("w/f.bin"), old);
    char full[PATH_MAX];
    ASSERT_NE(realpath(path("w").c_str(), full), nullptr);
    folder_ = full;
    std::remove(path("cut.log").c_str());
  }

  // The patch with the shim, cut at its Nth call (0: not cut).
  RunResult cutRun(const std::vector<std::string>& args, int at) {
    RunOptions options = options_;
    options.program = patchToolPath();
    options.environment = {std::string("LD_PRELOAD=") + TAVLORN_POWER_CUT_SHIM,
                           "TAVLORN_CUT_FOLDER=" + folder_,
                           "TAVLORN_CUT_LOG=" + path("cut.log"),
                           "TAVLORN_CUT_STASH=" + path("stash")};
    if (at > 0)
      options.environment.push_back("TAVLORN_CUT_AT=" + std::to_string(at));
    return runTool(args, options);
  }

  std::string folder_;
};

struct Case {
  const char* name;
  std::vector<std::string> args;  // FILE is w/f.bin or w/n.bin
  const char* file;
  std::string old, patched;  // FILE's bytes ("" and no FILE for a new one)
};

TEST_F(PowerCut, EveryPointLeavesOldOrNew) {
#ifdef TAVLORN_POWER_CUT_SHIM
  if (underEmulator() || underWrapper())
    GTEST_SKIP() << "the shim stands in for this platform's own calls";
  // 256 KiB, with lines far apart: FILE is written in several places.
  std::string old = patterned(256 << 10, 7);
  std::string edited = old;
  edited[0x10] = 'Z';
  edited[0x30000] = 'Y';
  writeFile(path("d.txt"), "00000010h: 5A Z\n00030000h: 59 Y\n");
  std::string grown = edited + "XY";
  writeFile(path("g.txt"),
            "00000010h: 5A Z\n00030000h: 59 Y\n00040000h: 58 59 XY\n");
  std::string cut = old.substr(0, 1000);
  cut[0x10] = 'Z';
  writeFile(path("c.txt"), "-size 262144\n+size 1000\n00000010h: 5A Z\n");
  // Two bytes put in near the start: a diff of hunks, FILE rebuilt.
  std::string moved = old.substr(0, 0x100) + "XY" + old.substr(0x100);
  writeFile(path("old.bin"), old);
  writeFile(path("new.bin"), moved);
  RunResult diffed = diff({"old.bin", "new.bin"});
  ASSERT_EQ(diffed.exitCode, 1) << diffed.err;
  writeFile(path("h.txt"), diffed.out);
  // The same dump makes a new FILE of zeros but for its two lines.
  std::string made(0x30001, '\0');
  made[0x10] = 'Z';
  made[0x30000] = 'Y';
  const Case cases[] = {
      {"InPlace", {"w/f.bin", "d.txt"}, "f.bin", old, edited},
      {"Grown", {"--grow", "w/f.bin", "g.txt"}, "f.bin", old, grown},
      {"CutShorter", {"w/f.bin", "c.txt"}, "f.bin", old, cut},
      {"Rebuilt", {"w/f.bin", "h.txt"}, "f.bin", old, moved},
      {"NewFile", {"--new", "w/f.bin", "d.txt"}, "f.bin", "", made},
  };
  for (const Case& c : cases) {
    const std::string& wanted = c.patched;
    startFolder(c.old);
    RunResult whole = cutRun(c.args, 0);
    ASSERT_EQ(whole.exitCode, 0) << c.name << ": " << whole.err;
    ASSERT_EQ(readFile(path("w/f.bin")), wanted) << c.name;
    const int calls = static_cast<int>(readCutLog(path("cut.log")).size());
    ASSERT_GT(calls, 2) << c.name;
    // Each call cut, and then the run's end: the power may go after it too.
    for (int at = 1; at <= calls + 1; ++at) {
      for (int keep = 0; keep < 4; ++keep) {
        bool keepBytes = keep & 1, keepNames = keep & 2;
        startFolder(c.old);
        DiskState start = readFolder(folder_);
        RunResult run = cutRun(c.args, at <= calls ? at : 0);
        std::string label = std::string(c.name) + " cut at call " +
                            std::to_string(at) + (keepBytes ? ", bytes" : "") +
                            (keepNames ? ", names" : "") + " kept";
        if (at <= calls) {
          ASSERT_EQ(run.signal, 9) << label << ": " << run.err;
        } else {
          ASSERT_EQ(run.exitCode, 0) << label << ": " << run.err;
        }
        ASSERT_TRUE(putOnDisk(folder_, path("stash"),
                              afterPowerCut(start, readCutLog(path("cut.log")),
                                            keepBytes, keepNames)))
            << label;
        RunResult recovery = patch({"--recover", "w/f.bin"});
        EXPECT_EQ(recovery.exitCode, 0) << label << ": " << recovery.err;
        std::string now =
            fileExists(path("w/f.bin")) ? readFile(path("w/f.bin")) : "";
        if (at > calls) {
          EXPECT_EQ(now == wanted, true) << label << ": not patched";
        } else {
          EXPECT_TRUE(now == c.old || now == wanted)
              << label << ": FILE is neither as it was nor patched";
        }
        DiskState left = readFolder(folder_);
        std::vector<std::string> names;
        for (const auto& n : left.names) names.push_back(n.first);
        EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"f.bin"})
            << label << ": " << ::testing::PrintToString(names);
      }
    }
  }
#else
  GTEST_SKIP() << "needs the Linux shim";
#endif
}

}  // namespace
}  // namespace tavlorn_test
