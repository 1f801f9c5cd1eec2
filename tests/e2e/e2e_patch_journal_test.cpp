// End-to-end runs of tavlorn-patch against what it finds on the disk and
// what other runs do at the same time: journals it may not trust, journals
// of other files, the modes and names of what it leaves, FILE's lock, a
// signal while it waits for the dump, and what a rebuild keeps of FILE.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

// The permission bits, or -1 when the name leads nowhere.
int modeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777)
                                        : -1;
}

bool present(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The names in a folder that hold `part`.
std::vector<std::string> namesWith(const std::string& dir, const char* part) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name).find(part) != std::string::npos)
      found.push_back(e->d_name);
  closedir(d);
  return found;
}

// Whether the file holds exactly `want`; else where it first differs, so
// that a failure does not print megabytes.
::testing::AssertionResult holds(const std::string& path,
                                 const std::string& want) {
  if (!fileExists(path)) return ::testing::AssertionFailure() << "no file";
  const std::string got = readFile(path);
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure()
         << got.size() << " bytes, not " << want.size()
         << ", first differing at " << at;
}

std::string attribute(const std::string& path, const char* name) {
  char value[4096];
  ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string("(none)")
               : std::string(value, static_cast<std::size_t>(n));
}

// strace ends as its tracee did, by the signal or with its code.
bool wasKilled(const RunResult& run) {
  return run.signal == 9 || run.exitCode == 137;
}

const char lockMessage[] =
    "tavlorn-patch: f.bin: is being patched by another run\n";

class PatchJournal : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    if (underEmulator())
      GTEST_SKIP() << "journals, links, locks and modes of this platform";
    tracer_ = strace();
  }

  // The patch of `args` under strace, with `inject` as its fault; the
  // patch through the wrapper, if there is one, so that it checks the patch
  // and not strace.
  RunResult tracedPatch(const std::string& inject,
                        std::vector<std::string> args) const {
    const std::vector<std::string> tool = wrappedTool(patchToolPath());
    args.insert(args.begin(), tool.begin(), tool.end());
    args.insert(args.begin(), {"-f", "-qq", "-o", "/dev/null", "-e", inject});
    return runTool(args, traced(options_, tracer_));
  }

  // A patch of `file` with `dump` killed at its `when`th flush to the disk.
  void killedAt(int when, const std::string& file, const std::string& dump) {
    RunResult run =
        tracedPatch("inject=fsync:signal=SIGKILL:when=" + std::to_string(when),
                    {file, dump});
    ASSERT_TRUE(wasKilled(run))
        << file << " was not killed: " << run.exitCode << " " << run.err;
  }

  // f.bin of old bytes, d.txt a dump of new ones of the same size.
  void makeInPlace(std::size_t size = 4096) {
    old_ = patterned(size, 1);
    new_ = patterned(size, 2);
    writeFile(path("f.bin"), old_);
    writeFile(path("new.bin"), new_);
    dumpWith({}, "new.bin", "d.txt");
  }

  // h.txt, a diff that makes f.bin (old_, 33 bytes) 43 bytes long (new_).
  void makeRebuild() {
    old_ = "hello world, this is the old one\n";
    new_ = "hello brave new world, this is the new one\n";
    writeFile(path("f.bin"), old_);
    writeFile(path("new.bin"), new_);
    RunResult made = diff({"f.bin", "new.bin"});
    ASSERT_EQ(made.exitCode, 1) << made.err;
    writeFile(path("h.txt"), made.out);
  }

  const char* tracer_ = nullptr;
  std::string old_, new_;
};

#define NEEDS_STRACE() \
  if (!tracer_) GTEST_SKIP() << "strace is not installed"

// A journal that is not provably FILE's is played back by no run: FILE may
// hold nothing of a patch, and a planted journal must not write it.
TEST_F(PatchJournal, UntrustedJournalsAreLeftAsTheyAre) {
  NEEDS_STRACE();
  const std::string journal = path("f.bin.tavlorn-journal");
  const std::string left =
      "tavlorn-patch: f.bin: its journal f.bin.tavlorn-journal ";
  const std::string untrusted = left + "cannot be trusted: ";
  const std::string remove =
      "; left as it is (remove it if no patch of this file was interrupted)\n";
  struct Case {
    const char* name;
    bool root;
    std::function<void()> plant;
    std::string message;
  };
  const Case cases[] = {
      {"another owner", true,
       [&] {
         const passwd* nobody = getpwnam("nobody");
         ASSERT_NE(nobody, nullptr);
         ASSERT_EQ(chown(journal.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
       },
       untrusted + "it belongs to neither you nor the file's owner" + remove},
      {"others may write", false,
       [&] { ASSERT_EQ(chmod(journal.c_str(), 0666), 0); },
       untrusted + "others may write it" + remove},
      {"the group may write", false,
       [&] { ASSERT_EQ(chmod(journal.c_str(), 0620), 0); },
       untrusted + "others may write it" + remove},
      {"two names", false,
       [&] { ASSERT_EQ(link(journal.c_str(), path("spare").c_str()), 0); },
       untrusted + "it has other names" + remove},
      {"a symbolic link", false,
       [&] {
         ASSERT_EQ(rename(journal.c_str(), path("elsewhere").c_str()), 0);
         ASSERT_EQ(symlink("elsewhere", journal.c_str()), 0);
       },
       untrusted + "it is a symbolic link" + remove},
      {"not a journal", false,
       [&] { writeFile(journal, std::string(200, 'j')); },
       left +
           "is damaged: it is not a journal; left as it is (the file may hold "
           "part of an interrupted patch)\n"},
      {"another version", false,
       [&] {
         std::string bytes = readFile(journal);
         bytes[8] = 1;
         writeFile(journal, bytes);
       },
       left + "was written by another version of tavlorn-patch; left as it is "
              "(recover the file with that version)\n"},
      {"damaged", false,
       [&] {
         std::string bytes = readFile(journal);
         bytes[(bytes.size() - 24) / 2] ^= 0x40;
         writeFile(journal, bytes);
       },
       left +
           "is damaged: its checksum does not match; left as it is (the file "
           "may hold part of an interrupted patch)\n"},
  };
  makeInPlace();
  for (const Case& c : cases) {
    // Only root may give a file away.
    if (c.root && geteuid() != 0) continue;
    const std::vector<std::vector<std::string>> runs = {
        {"--recover", "f.bin"},
        {"f.bin", "d.txt"},
        {"--check", "f.bin", "d.txt"}};
    for (const auto& args : runs) {
      const std::string label = std::string(c.name) + " " + args[0];
      for (const char* name : {"f.bin.tavlorn-journal", "spare", "elsewhere"})
        removeTree(path(name));
      writeFile(path("f.bin"), old_);
      // Killed at FILE's flush: written, so that a play-back would show.
      killedAt(3, "f.bin", "d.txt");
      ASSERT_TRUE(holds(path("f.bin"), new_)) << label;
      c.plant();
      const std::string planted = readFile(journal);
      RunResult run = patch(args);
      EXPECT_EQ(run.exitCode, 2) << label;
      EXPECT_EQ(run.err, c.message) << label;
      EXPECT_TRUE(holds(path("f.bin"), new_)) << label;
      EXPECT_TRUE(present(journal)) << label;
      EXPECT_TRUE(holds(journal, planted)) << label;
    }
  }
}

// FILE grown since the kill is at neither of the journal's sizes: its new
// bytes are someone's since, and nothing is played back over them.
TEST_F(PatchJournal, FileAtAnotherSizeIsLeftAsItIs) {
  NEEDS_STRACE();
  makeInPlace();
  killedAt(3, "f.bin", "d.txt");
  const std::string more = patterned(500000, 9);
  const std::string grown = new_ + more;
  int fd = open(path("f.bin").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, more.data(), more.size()),
            static_cast<ssize_t>(more.size()));
  close(fd);
  RunResult run = patch({"--recover", "f.bin"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err,
            "tavlorn-patch: f.bin: its journal f.bin.tavlorn-journal is of a "
            "patch that left the file at another size, so the file changed "
            "since; left as it is\n");
  EXPECT_TRUE(holds(path("f.bin"), grown));
  EXPECT_TRUE(present(path("f.bin.tavlorn-journal")));
}

// What a run leaves holds FILE's old bytes or its new ones before FILE's
// own mode is given: readable by its owner alone, whatever the umask. What
// it makes has FILE's mode, or a new file's usual one.
TEST_F(PatchJournal, ModesOfWhatRunsLeaveAndMake) {
  NEEDS_STRACE();
  options_.umask = 0;
  makeInPlace();
  ASSERT_EQ(chmod(path("f.bin").c_str(), 0644), 0);
  killedAt(2, "f.bin", "d.txt");
  EXPECT_EQ(modeOf(path("f.bin.tavlorn-journal")), 0600);
  EXPECT_EQ(patch({"--recover", "f.bin"}).exitCode, 0);

  // A rebuild killed at its first write into the staged file.
  makeRebuild();
  ASSERT_EQ(chmod(path("f.bin").c_str(), 0644), 0);
  RunResult killed =
      tracedPatch("inject=pwrite64:signal=SIGKILL:when=1", {"f.bin", "h.txt"});
  EXPECT_TRUE(wasKilled(killed)) << killed.err;
  EXPECT_EQ(modeOf(path("f.bin.tavlorn-patch-0")), 0600);
  EXPECT_TRUE(holds(path("f.bin"), old_));

  ASSERT_EQ(chmod(path("f.bin").c_str(), 0640), 0);
  RunResult rebuilt = patch({"f.bin", "h.txt"});
  EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
  EXPECT_EQ(rebuilt.err,
            "tavlorn-patch: f.bin: removed "
            "f.bin.tavlorn-patch-0, left by an interrupted run\n");
  EXPECT_TRUE(holds(path("f.bin"), new_));
  EXPECT_EQ(modeOf(path("f.bin")), 0640);
  EXPECT_FALSE(present(path("f.bin.tavlorn-patch-0")));

  RunResult made = patch({"--new", "made.bin", "d.txt"});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  EXPECT_TRUE(holds(path("made.bin"), patterned(4096, 2)));
  EXPECT_EQ(modeOf(path("made.bin")), 0666);
}

// The journal lies beside the file that the link leads to, so that a run
// through either name finds it.
TEST_F(PatchJournal, JournalThroughSymbolicLinkIsBesideItsTarget) {
  NEEDS_STRACE();
  makeInPlace();
  ASSERT_EQ(rename(path("f.bin").c_str(), path("real.bin").c_str()), 0);
  ASSERT_EQ(symlink("real.bin", path("link.bin").c_str()), 0);
  // Killed at the flush of FILE: written, not yet committed.
  killedAt(3, "link.bin", "d.txt");
  EXPECT_TRUE(holds(path("real.bin"), new_));
  EXPECT_TRUE(present(path("real.bin.tavlorn-journal")));
  EXPECT_FALSE(present(path("link.bin.tavlorn-journal")));
  RunResult back = patch({"--recover", "real.bin"});
  EXPECT_EQ(back.exitCode, 0);
  EXPECT_EQ(back.err,
            "tavlorn-patch: real.bin: restored from an interrupted patch\n");
  EXPECT_TRUE(holds(path("real.bin"), old_));
  EXPECT_EQ(namesWith(dir_, "tavlorn"), std::vector<std::string>{});
}

// A FILE with hard links in two folders: its mark leads a run through the
// other name to the journal.
TEST_F(PatchJournal, JournalOfHardLinkIsFoundThroughTheOtherName) {
  NEEDS_STRACE();
  if (setxattr(path("ten.bin").c_str(), "user.probe", "1", 1, 0) != 0 &&
      errno == ENOTSUP)
    GTEST_SKIP() << "this file system keeps no user attributes";
  makeInPlace();
  mkdir(path("x").c_str(), 0755);
  mkdir(path("y").c_str(), 0755);
  ASSERT_EQ(rename(path("f.bin").c_str(), path("x/data").c_str()), 0);
  ASSERT_EQ(link(path("x/data").c_str(), path("y/data").c_str()), 0);
  // Killed at the flush of FILE: marked, and written.
  killedAt(4, "x/data", "d.txt");
  ASSERT_TRUE(present(path("x/data.tavlorn-journal")));
  EXPECT_EQ(attribute(path("x/data"), "user.tavlorn.journal"),
            path("x/data.tavlorn-journal"));
  EXPECT_TRUE(holds(path("x/data"), new_));
  RunResult back = patch({"--recover", "y/data"});
  EXPECT_EQ(back.exitCode, 0);
  EXPECT_EQ(back.err,
            "tavlorn-patch: y/data: restored from an interrupted patch\n");
  EXPECT_TRUE(holds(path("y/data"), old_));
  EXPECT_EQ(namesWith(path("x"), "tavlorn"), std::vector<std::string>{});
  EXPECT_EQ(namesWith(path("y"), "tavlorn"), std::vector<std::string>{});
  EXPECT_EQ(attribute(path("x/data"), "user.tavlorn.journal"), "(none)");
}

// FILE's lock, held by someone else, stops every run that reads or writes
// it; a shared one stops only the runs that write.
TEST_F(PatchJournal, LockedFileIsLeftAlone) {
  makeInPlace();
  writeFile(path("grown.bin"), old_ + "xyz");
  RunResult grown = diff({"f.bin", "grown.bin"});
  ASSERT_EQ(grown.exitCode, 1) << grown.err;
  writeFile(path("h.txt"), grown.out);
  const std::string before = old_;
  const std::vector<std::vector<std::string>> runs = {
      {"f.bin", "d.txt"},
      {"f.bin", "h.txt"},
      {"--recover", "f.bin"},
      {"--check", "f.bin", "d.txt"}};
  int fd = open(path("f.bin").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  for (const auto& args : runs) {
    RunResult run = patch(args);
    EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args[1];
    EXPECT_EQ(run.err, lockMessage) << args[0] << " " << args[1];
    EXPECT_TRUE(holds(path("f.bin"), before)) << args[0] << " " << args[1];
  }
  // Shared: FILE holds d.txt now, and --check may say so.
  writeFile(path("f.bin"), readFile(path("new.bin")));
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  RunResult check = patch({"--check", "f.bin", "d.txt"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.err, "");
  writeFile(path("f.bin"), before);
  RunResult write = patch({"f.bin", "d.txt"});
  EXPECT_EQ(write.exitCode, 2);
  EXPECT_EQ(write.err, lockMessage);
  EXPECT_TRUE(holds(path("f.bin"), before));
  close(fd);
}

// A second run while a first one patches: refused, and the first one's
// patch is all that FILE gets.
TEST_F(PatchJournal, ConcurrentRunsDoNotMix) {
  NEEDS_STRACE();
  struct Case {
    const char* name;
    bool rebuild;  // A rebuilds FILE, else patches it in place
    std::vector<std::string> second;
  };
  const Case cases[] = {
      {"patch, patch", false, {"f.bin", "other.txt"}},
      {"patch, recover", false, {"--recover", "f.bin"}},
      {"rebuild, patch", true, {"f.bin", "other.txt"}},
  };
  for (const Case& c : cases) {
    if (c.rebuild) {
      makeRebuild();
    } else {
      makeInPlace(100 * 1024);
    }
    writeFile(path("other.bin"), patterned(c.rebuild ? 33 : 100 * 1024, 7));
    dumpWith({}, "other.bin", "other.txt");
    const char* busy =
        c.rebuild ? "f.bin.tavlorn-patch-0" : "f.bin.tavlorn-journal";
    RunResult first;
    // The first run's flush waits 1.5 s, with its lock held; through a
    // wrapper, which takes a second or more to start the second run, and
    // several when many wrapped runs share the cores, 15 s.
    const std::string delay = underWrapper() ? "15000000" : "1500000";
    std::thread a([&] {
      first = tracedPatch("inject=fsync:delay_enter=" + delay + ":when=1",
                          {"f.bin", c.rebuild ? "h.txt" : "d.txt"});
    });
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::seconds(underWrapper() ? 15 : 5);
    while (!present(path(busy)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RunResult second = patch(c.second);
    a.join();
    EXPECT_EQ(second.exitCode, 2) << c.name << second.err;
    EXPECT_EQ(second.err, lockMessage) << c.name;
    EXPECT_EQ(first.exitCode, 0) << c.name << first.err;
    EXPECT_EQ(first.err, "") << c.name;
    EXPECT_TRUE(holds(path("f.bin"), new_)) << c.name;
    EXPECT_EQ(namesWith(dir_, "f.bin.tavlorn"), std::vector<std::string>{})
        << c.name;
  }
}

// A signal ends a run that waits for its dump on a pipe; a run that read
// on would outlast its timeout.
TEST_F(PatchJournal, SignalStopsWaitForDump) {
  writeFile(path("f.bin"), "0123456789");
  RunOptions shell = options_;
  shell.program = "/bin/sh";
  shell.timeoutSeconds = 5;
  // The patch is "$@", through the wrapper if there is one; that takes a
  // second or more to start, and the signal is to find the patch waiting.
  std::vector<std::string> args = {
      "-c",
      std::string("mkfifo p; sleep 8 > p & s=$!; timeout ") +
          (underWrapper() ? "3" : "1") +
          " \"$@\" --hex-only f.bin < p; c=$?; kill $s; echo $c",
      "sh"};
  const std::vector<std::string> tool = wrappedTool(patchToolPath());
  args.insert(args.end(), tool.begin(), tool.end());
  RunResult run = runTool(args, shell);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.out, "124\n") << run.err;
  EXPECT_TRUE(holds(path("f.bin"), "0123456789"));
}

// Ctrl-C in a shell's loop of patches: the run it stops ends by the signal,
// so the shell stops the loop too, and the files after it stay as they were.
TEST_F(PatchJournal, SignalStopsTheShellLoop) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  makeInPlace();
  for (const char* name : {"X1", "X2", "X3"}) writeFile(path(name), old_);
  RunOptions shell = options_;
  shell.program = "/bin/bash";
  // The patch is "$@", through the wrapper if there is one; that takes a
  // second or more to start, and the signal is to find the patch waiting
  // for its dump, so the loop's times are longer then.
  const bool wrapped = underWrapper();
  shell.timeoutSeconds = wrapped ? 10 : 5;
  // The loop as a job of its own, so that the signal reaches its whole
  // process group, as a terminal's Ctrl-C does.
  std::vector<std::string> args = {
      "-c",
      std::string("set -m; bash -c 'for f in X1 X2 X3; do { sleep ") +
          (wrapped ? "4" : "2") +
          "; cat d.txt; } | \"$@\" \"$f\" -; done' bash \"$@\" & job=$!; "
          "sleep " +
          (wrapped ? "2" : "0.5") + "; kill -INT -$job; wait $job; echo $?",
      "bash"};
  const std::vector<std::string> tool = wrappedTool(patchToolPath());
  args.insert(args.end(), tool.begin(), tool.end());
  RunResult run = runTool(args, shell);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.out, "130\n") << run.err;
  for (const char* name : {"X1", "X2", "X3"})
    EXPECT_TRUE(holds(path(name), old_)) << name;
}

// A rebuild copies FILE's data and no more: its holes stay holes, and its
// mode and attributes are kept.
TEST_F(PatchJournal, RebuildKeepsHolesModeAndAttributes) {
  const off_t size = 16 << 20, middle = 8 << 20;
  const std::string start = patterned(3000, 3), mid = patterned(5000, 4);
  makeSparse("f.bin", size, 0, start);
  makeSparse("new.bin", size + 3, 0,
             start.substr(0, 100) + "abc" + start.substr(100));
  {
    int fd = open(path("f.bin").c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, mid.data(), mid.size(), middle),
              static_cast<ssize_t>(mid.size()));
    close(fd);
    fd = open(path("new.bin").c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, mid.data(), mid.size(), middle + 3),
              static_cast<ssize_t>(mid.size()));
    close(fd);
  }
  ASSERT_EQ(chmod(path("f.bin").c_str(), 0640), 0);
  if (setxattr(path("f.bin").c_str(), "user.origin", "test", 4, 0) != 0)
    GTEST_SKIP() << "this file system keeps no user attributes";
  RunResult made = diff({"f.bin", "new.bin"});
  ASSERT_EQ(made.exitCode, 1) << made.err;
  writeFile(path("d.txt"), made.out);
  RunResult run = patch({"f.bin", "d.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(holds(path("f.bin"), readFile(path("new.bin"))));
  struct stat info;
  ASSERT_EQ(stat(path("f.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, size + 3);
  EXPECT_LT(info.st_blocks * 512, 64 * 1024);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(attribute(path("f.bin"), "user.origin"), "test");
}

// Names too long for a suffix are cut with a hash of the whole name: two
// that share their start still get journals of their own.
TEST_F(PatchJournal, LongNamesGetJournalsOfTheirOwn) {
  NEEDS_STRACE();
  makeInPlace();
  const std::string first = std::string(245, 'n') + "aaaaa";
  const std::string second = std::string(245, 'n') + "bbbbb";
  writeFile(path(first), old_);
  writeFile(path(second), old_);
  killedAt(2, first, "d.txt");
  const std::vector<std::string> journal = namesWith(dir_, "tavlorn-journal");
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_NE(journal[0].find('~'), std::string::npos) << journal[0];
  RunResult other = patch({second, "d.txt"});
  EXPECT_EQ(other.exitCode, 0) << other.err;
  EXPECT_EQ(other.err, "");
  EXPECT_TRUE(holds(path(second), new_));
  EXPECT_EQ(namesWith(dir_, "tavlorn-journal"), journal);
  RunResult back = patch({"--recover", first});
  EXPECT_EQ(back.exitCode, 0);
  EXPECT_EQ(back.err, "tavlorn-patch: " + first +
                          ": restored from an interrupted patch\n");
  EXPECT_TRUE(holds(path(first), old_));
  EXPECT_EQ(namesWith(dir_, "tavlorn-journal"), std::vector<std::string>{});
}

// A device is no FILE to patch.
TEST_F(PatchJournal, DeviceIsNotPatched) {
  writeFile(path("d.txt"), "00000000h: 41 42 AB\n");
  RunResult run = patch({"/dev/null", "d.txt"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err,
            "tavlorn-patch: /dev/null: is not a regular file; tavlorn-patch "
            "writes only into those\n");
}

// An empty journal was cut short before FILE changed: runs that only look
// answer as without it, and the next writing run removes it.
// A journal that cannot be removed is a patch not committed: the next run
// would play it back, and undo the patch unseen. The run puts FILE back at
// once and says so; the journal, which then holds what FILE holds, stays,
// and the next run finds FILE as it is.
TEST_F(PatchJournal, JournalThatCannotBeRemovedUndoesThePatch) {
  if (!tracer_) GTEST_SKIP() << "strace is not installed";
  // The wrapper's own files would be refused their removal too.
  if (underWrapper()) GTEST_SKIP() << "the wrapper removes files of its own";
  makeInPlace();
  const std::string journal = path("f.bin.tavlorn-journal");
  RunResult run = tracedPatch("inject=unlink:error=EACCES", {"f.bin", "d.txt"});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(run.err,
            "tavlorn-patch: f.bin: is as it was before the patch: its journal "
            "cannot be removed: Permission denied\n");
  EXPECT_TRUE(holds(path("f.bin"), old_));
  EXPECT_TRUE(present(journal));
  RunResult recovered = patch({"--recover", "f.bin"});
  EXPECT_EQ(recovered.exitCode, 0) << recovered.err;
  EXPECT_TRUE(holds(path("f.bin"), old_));
  EXPECT_FALSE(present(journal));
  RunResult again = patch({"f.bin", "d.txt"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(holds(path("f.bin"), new_));
}

TEST_F(PatchJournal, EmptyJournalIsCutShort) {
  makeInPlace();
  const std::string journal = path("f.bin.tavlorn-journal");
  for (const char* flag : {"--check", "--dry-run"}) {
    RunResult without = patch({flag, "f.bin", "d.txt"});
    writeFile(journal, "");
    ASSERT_EQ(chmod(journal.c_str(), 0600), 0);
    RunResult with = patch({flag, "f.bin", "d.txt"});
    EXPECT_EQ(with.exitCode, without.exitCode) << flag;
    EXPECT_EQ(with.out, without.out) << flag;
    EXPECT_EQ(with.err, without.err) << flag;
    EXPECT_TRUE(present(journal)) << flag;
    EXPECT_TRUE(holds(path("f.bin"), old_)) << flag;
    removeTree(journal);
  }
  writeFile(journal, "");
  ASSERT_EQ(chmod(journal.c_str(), 0600), 0);
  RunResult run = patch({"f.bin", "d.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err,
            "tavlorn-patch: f.bin: removed the journal of a patch that was "
            "stopped before it wrote anything\n");
  EXPECT_TRUE(holds(path("f.bin"), new_));
  EXPECT_FALSE(present(journal));
}

}  // namespace
}  // namespace tavlorn_test
