// tavlorn-edit, or the tavlorn-patch it runs to save, killed at every
// point of a save that changes the disk, in a real terminal: FILE is the old
// file or the saved one every time, the editor's next open of it puts right
// what the kill left (as tavlorn-patch
// --recover does), and no journal or staged file stays. The kills come from
// strace, which makes the Nth call of a system call deliver SIGKILL; the
// runs of one case go on, N by N, until a save ends by itself.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/temp_files.h"
#include "support/tmux_pane.h"

namespace tavlorn_test {
namespace {

std::string editTool() {
  const char* tool = std::getenv("TAVLORN_EDIT_TOOL");
  return tool && *tool ? tool : TAVLORN_EDIT_TOOL_PATH;
}

// The names in the folder but FILE: what a run left behind.
std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> found;
  DIR* folder = opendir(dir.c_str());
  while (dirent* entry = folder ? readdir(folder) : nullptr) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "f.bin") found.push_back(name);
  }
  if (folder) closedir(folder);
  return found;
}

class EditCrash : public FolderTest,
                  public ::testing::WithParamInterface<const char*> {};

TEST_P(EditCrash, AtEveryPointOfASaveLeavesOldOrNew) {
  if (underEmulator() || underWrapper())
    GTEST_SKIP() << "a terminal of this platform, the program run alone";
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const char* tracer = strace();
  if (!tracer) GTEST_SKIP() << "strace is not installed";
  // The fixtures are not wanted here: the folder holds FILE alone.
  for (const std::string& name : leftovers(dir_)) removeTree(path(name));
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // the edit, at the first byte
    std::string before, after;
  };
  const std::string old = patterned(200 * 1024, 5);
  const Case cases[] = {
      // Two digits over the first byte: saved in place, through the journal.
      {"InPlace", {"=5A"}, old, "Z" + old.substr(1)},
      // Insert mode, then a byte: FILE rebuilt beside itself and renamed.
      {"Rebuilt", {"IC", "=5A"}, old, "Z" + old},
  };
  const char* calls[] = {"pwrite64", "ftruncate", "fsync",
                         "unlink",   "renameat2", "link"};
  bool known = false;
  for (const Case& c : cases) {
    if (std::string(c.name) != GetParam()) continue;
    known = true;
    int points = 0;
    for (const char* call : calls) {
      for (int n = 1;; ++n) {
        std::string label =
            std::string(c.name) + " " + call + " #" + std::to_string(n);
        writeFile(path("f.bin"), c.before);
        bool killed;
        {
          TmuxPane pane(dir_,
                        "env ASAN_OPTIONS=detect_leaks=0 " +
                            shellQuoted(tracer) +
                            " -f -qq -o /dev/null -e inject=" + call +
                            ":signal=SIGKILL:when=" + std::to_string(n) + " " +
                            shellQuoted(editTool()) + " f.bin",
                        100, 30);
          pane.waitFor("F1 lists the keys");
          pane.keys(c.keys);
          pane.keys({"C-s"});
          // Saved; or the editor killed on the way; or the tavlorn-patch it
          // runs killed (strace follows it too), which the editor says.
          std::string shown;
          for (int wait = 0; wait < 1000 && !pane.ended(); ++wait) {
            shown = pane.screen();
            if (shown.find("saved f.bin") != std::string::npos ||
                shown.find("not saved: ") != std::string::npos)
              break;
          }
          killed =
              pane.ended() || shown.find("not saved: ") != std::string::npos;
          if (pane.ended()) {
            EXPECT_EQ(pane.exitCode(), 137) << label << "\n" << shown;
          } else if (killed) {
            pane.keys({"C-q", "y"});
            EXPECT_EQ(pane.exitCode(), 1) << label << "\n" << shown;
          } else {
            pane.keys({"C-q"});
            EXPECT_EQ(pane.exitCode(), 0) << label << "\n" << shown;
          }
          if (killed) ++points;
        }
        {
          // The next open puts right what the kill left.
          TmuxPane again(dir_, shellQuoted(editTool()) + " f.bin", 100, 30);
          // The status line; the message line may say what was put right.
          again.waitFor("  byte ");
          again.keys({"C-q"});
          EXPECT_EQ(again.exitCode(), 0) << label;
        }
        std::string now = readFile(path("f.bin"));
        EXPECT_TRUE(now == c.before || now == c.after)
            << label << ": " << now.size() << " bytes, neither old nor new";
        if (now != c.before && now != c.after) return;
        EXPECT_EQ(leftovers(dir_), std::vector<std::string>{}) << label;
        if (!killed) {
          EXPECT_EQ(now, c.after) << label;
          break;
        }
        if (n > 100) {
          ADD_FAILURE() << label << ": never ends by itself";
          break;
        }
      }
    }
    std::printf(
        "[ crash    ] %s: %d points, each old or new after the next "
        "open\n",
        c.name, points);
    EXPECT_GT(points, 3) << c.name;
  }
  EXPECT_TRUE(known) << "no kind of save named " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditCrash,
                         ::testing::Values("InPlace", "Rebuilt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace tavlorn_test
