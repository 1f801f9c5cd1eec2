// End-to-end runs of tavlorn-patch on the files around it: new FILEs and
// their staged files, write and flush failures, large and piped dumps.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/mount.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

// Bytes as a listing shows them: printable ASCII as it is, the rest as \xNN.
std::string shown(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      text += escape;
    }
  }
  return text;
}

// What a folder holds, sorted, one entry each: "name 0644 bytes" for a
// regular file, "name -> target" for a link, "name fifo", "name/". Under a
// launcher the emulator sets the modes, so they are left out, here and by
// withoutModes in what is expected. Without withBytes a regular file shows
// its name alone.
std::vector<std::string> listing(const std::string& folder,
                                 bool withBytes = true) {
  std::vector<std::string> entries;
  DIR* d = opendir(folder.c_str());
  if (!d) return {"(no folder)"};
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      char target[4096];
      ssize_t n = readlink(path.c_str(), target, sizeof target);
      entries.push_back(
          name + " -> " +
          std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0));
    } else if (S_ISFIFO(info.st_mode)) {
      entries.push_back(name + " fifo");
    } else if (S_ISDIR(info.st_mode)) {
      entries.push_back(name + "/");
    } else if (!withBytes) {
      entries.push_back(name);
    } else {
      char mode[8];
      std::snprintf(mode, sizeof mode, " %04o",
                    static_cast<unsigned>(info.st_mode & 07777));
      entries.push_back(name + (underEmulator() ? "" : mode) + " " +
                        shown(readFile(path)));
    }
  }
  closedir(d);
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> withoutModes(std::vector<std::string> entries) {
  if (!underEmulator()) return entries;
  for (std::string& e : entries) {
    std::size_t space = e.find(' ');
    if (space != std::string::npos && e.size() > space + 5 &&
        e[space + 1] == '0' && e[space + 5] == ' ')
      e.erase(space, 5);
  }
  return entries;
}

// Bytes that show where they are: no run of them repeats within a line.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

class PatchFileTest : public FolderTest {
 protected:
  // A fresh empty folder `name` in the test's folder.
  void freshFolder(const std::string& name) {
    removeTree(path(name));
    ASSERT_EQ(mkdir(path(name).c_str(), 0755), 0) << name;
  }
};

// --- A new FILE and its staged file.

using PatchFileFolder = PatchFileTest;

enum class Before {
  nothing,
  leftover,      // FILE.tavlorn-patch-0 from an earlier run
  leftoverLink,  // the same name as a link to a file that does not exist
  danglingLink,  // FILE is a link to nothing
  fifo,          // FILE is a FIFO
  folder,        // FILE is a folder
};

// What the folder holds after a run that builds w/f.bin, with what was there
// first. The staged file is created exclusively, beside FILE, and is gone
// after the run whatever its end; anything FILE names that is not a regular
// file is refused, not replaced.
TEST_F(PatchFileFolder, NewFileAndItsStagedFile) {
  const std::string line = "00000000h: 41 5A AZ\n";
  const std::string twice =
      "tavlorn-patch: d.txt:2: writes bytes that another line writes too (so "
      "does line 1)\n";
  const std::string unreadable =
      "tavlorn-patch: w/f.bin: is not a file that can be read\n";
  const std::string leftoverGone =
      "tavlorn-patch: w/f.bin: removed w/f.bin.tavlorn-patch-0, left by an "
      "interrupted run\n";
  struct Case {
    const char* name;
    Before before;
    std::string dump;
    int umask;
    int code;
    std::string err;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"Plain", Before::nothing, line, 022, 0, "", {"f.bin 0644 AZ"}},
      {"Umask027", Before::nothing, line, 027, 0, "", {"f.bin 0640 AZ"}},
      {"Umask077", Before::nothing, line, 077, 0, "", {"f.bin 0600 AZ"}},
      {"Umask0", Before::nothing, line, 0, 0, "", {"f.bin 0666 AZ"}},
      {"SizeLargerThanTheLines",
       Before::nothing,
       "+size 8\n" + line,
       022,
       0,
       "",
       {"f.bin 0644 AZ\\x00\\x00\\x00\\x00\\x00\\x00"}},
      {"SizeLineAlone",
       Before::nothing,
       "+size 3\n",
       022,
       0,
       "",
       {"f.bin 0644 \\x00\\x00\\x00"}},
      // A staged file that no run holds was left by one that was killed:
      // the next run removes it. A link of that name is none of its own.
      {"LeftoverStagedNameIsRemoved",
       Before::leftover,
       line,
       022,
       0,
       leftoverGone,
       {"f.bin 0644 AZ"}},
      {"LeftoverLinkIsNotFollowed",
       Before::leftoverLink,
       line,
       022,
       0,
       "",
       {"f.bin 0644 AZ", "f.bin.tavlorn-patch-0 -> victim.bin"}},
      {"RefusedDump",
       Before::nothing,
       line + "00000001h: 42 B\n",
       022,
       2,
       twice,
       {}},
      {"RefusedDumpBesideALeftover",
       Before::leftover,
       line + "00000001h: 42 B\n",
       022,
       2,
       leftoverGone + twice,
       {}},
      {"ExpectationNotHeld",
       Before::nothing,
       "-00000000h: 41 A\n+00000000h: 42 B\n",
       022,
       1,
       "tavlorn-patch: d.txt:1: w/f.bin does not hold the bytes this line "
       "expects: at 0x0 expects 41, holds nothing (it does not exist)\n",
       {}},
      // The link leads nowhere; the message says so in the system's words.
      {"DanglingLink",
       Before::danglingLink,
       line,
       022,
       2,
       "tavlorn-patch: w/f.bin: is not a file that can be read: No such file "
       "or directory\n",
       {"f.bin -> nowhere.bin"}},
      {"Fifo",
       Before::fifo,
       line,
       022,
       2,
       "tavlorn-patch: w/f.bin: is not a regular file; tavlorn-patch writes "
       "only into those\n",
       {"f.bin fifo"}},
      // A folder says so, in the system's words where it has some.
      {"Folder",
       Before::folder,
       line,
       022,
       2,
       platformWord() == "Win32"
           ? unreadable
           : "tavlorn-patch: w/f.bin: is not a file that can be read: Is a "
             "directory\n",
       {"f.bin/"}},
  };
  for (const Case& c : cases) {
    bool posixOnly = c.before == Before::leftoverLink ||
                     c.before == Before::danglingLink ||
                     c.before == Before::fifo || c.umask != 022;
    if (posixOnly && underEmulator()) continue;
    freshFolder("w");
    writeFile(path("d.txt"), c.dump);
    switch (c.before) {
      case Before::nothing:
        break;
      case Before::leftover:
        writeFile(path("w/f.bin.tavlorn-patch-0"), "old!");
        ASSERT_EQ(chmod(path("w/f.bin.tavlorn-patch-0").c_str(), 0600), 0);
        break;
      case Before::leftoverLink:
        ASSERT_EQ(
            symlink("victim.bin", path("w/f.bin.tavlorn-patch-0").c_str()), 0);
        break;
      case Before::danglingLink:
        ASSERT_EQ(symlink("nowhere.bin", path("w/f.bin").c_str()), 0);
        break;
      case Before::fifo:
        ASSERT_EQ(mkfifo(path("w/f.bin").c_str(), 0644), 0);
        break;
      case Before::folder:
        ASSERT_EQ(mkdir(path("w/f.bin").c_str(), 0755), 0);
        break;
    }
    options_.umask = c.umask;
    // A FIFO must be refused, not opened to wait for a writer.
    options_.timeoutSeconds = 20;
    RunResult result = patch({"--new", "w/f.bin", "d.txt"});
    EXPECT_FALSE(result.timedOut) << c.name;
    EXPECT_EQ(result.exitCode, c.code) << c.name;
    EXPECT_EQ(result.err, withLineEnds(c.err)) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(listing(path("w")), withoutModes(c.after)) << c.name;
  }
}

// --- Write and flush failures.

using PatchFileFailure = PatchFileTest;

#if defined(__linux__)
// A disk that fills up: in place, the message says where the writing stopped
// and how many lines had gone in whole, counted over every block written
// before the failing one, with a line that ends where the disk does counted
// as whole; then FILE is put back from its journal, which takes one page of
// the disk. A new file is not made, and neither it nor its staged file is
// left behind.
TEST_F(PatchFileFailure, FullDiskCountsTheWholeLines) {
  if (underEmulator()) GTEST_SKIP() << "tmpfs mounts are for Linux programs";
  struct Case {
    const char* size;  // of the disk
    std::size_t width, start;
    const char* lines;  // whole when the disk is full
  };
  // The file gets the disk less the journal's page: 60 KiB or 252 KiB, whole
  // lines of 16 bytes from 0 or 16, and of 24 from 0; from 40, lines of 24
  // break at the disk's end.
  // clang-format off
  const Case cases[] = {
      {"64k",  16, 0,  "3840"},
      {"64k",  16, 16, "3839"},
      {"64k",  24, 0,  "2560"},
      {"64k",  24, 40, "2558"},
      {"256k", 16, 0,  "16128"},
      {"256k", 16, 16, "16127"},
      {"256k", 24, 0,  "10752"},
      {"256k", 24, 40, "10750"},
  };
  // clang-format on
  const std::string disk = path("disk");
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  for (const Case& c : cases) {
    const std::size_t diskBytes = c.size[0] == '6' ? 0x10000 : 0x40000;
    const std::size_t filePart = diskBytes - 0x1000;
    const std::string bytes = patterned(diskBytes + diskBytes / 4);
    writeFile(path("src.bin"), bytes);
    char start[16];
    std::snprintf(start, sizeof start, "-s%zX", c.start);
    std::vector<std::string> dumpArgs = {"-w" + std::to_string(c.width)};
    if (c.start) dumpArgs.push_back(start);
    ASSERT_NO_FATAL_FAILURE(dumpWith(dumpArgs, "src.bin", "d.txt"));
    for (bool inPlace : {true, false}) {
      std::string label =
          std::string(c.size) + " -w" + std::to_string(c.width) + " from " +
          std::to_string(c.start) + (inPlace ? " in place" : " new");
      std::string options = std::string("size=") + c.size;
      if (mount("tavlorn-test", disk.c_str(), "tmpfs", 0, options.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
      if (inPlace) writeFile(path("disk/f.bin"), bytes.substr(0, c.start));
      RunResult result = patch(
          {"--grow", "--new", inPlace ? "disk/f.bin" : "disk/n.bin", "d.txt"});
      std::string held = readFile(path("disk/f.bin"));
      std::vector<std::string> names = listing(disk, false);
      umount2(disk.c_str(), MNT_DETACH);

      // A new file is not there after all: no offset to tell.
      char said[256];
      if (inPlace) {
        std::snprintf(said, sizeof said,
                      "tavlorn-patch: disk/f.bin: writing failed at offset "
                      "0x%zX after %s lines: No space left on device\n"
                      "tavlorn-patch: disk/f.bin: is as it was before the "
                      "patch\n",
                      filePart, c.lines);
      } else {
        std::snprintf(said, sizeof said,
                      "tavlorn-patch: disk/n.bin: cannot be created: No space "
                      "left on device\n");
      }
      EXPECT_EQ(result.exitCode, 2) << label;
      EXPECT_EQ(result.err, said) << label;
      EXPECT_EQ(result.out, "") << label;
      if (inPlace) {
        EXPECT_EQ(held, bytes.substr(0, c.start)) << label;
        EXPECT_EQ(names, std::vector<std::string>{"f.bin"}) << label;
      } else {
        EXPECT_EQ(names, std::vector<std::string>{}) << label;
      }
    }
  }
}
#endif

// A flush to the disk that fails is reported, and the run fails. In place,
// the journal's flush comes first: when it fails, FILE is not touched; when
// FILE's own fails, FILE is put back from the journal, and when even that
// cannot be flushed, the journal stays for the next run. A new FILE is then
// not created. The shim fails the flushes of the files it is told.
TEST_F(PatchFileFailure, FailedFlushToTheDisk) {
#ifdef TAVLORN_FAILS_SHIM
  if (underEmulator()) GTEST_SKIP() << "the shim works on Linux programs only";
  const std::string flush =
      "tavlorn-patch: w/f.bin: flushing to the disk failed; the data may not "
      "be all there\n";
  const std::string journalFails =
      "tavlorn-patch: w/f.bin: the journal cannot be written: Input/output "
      "error\n";
  const std::string notBack =
      "tavlorn-patch: w/f.bin: could not be put back as it was; run "
      "tavlorn-patch --recover on it: Input/output error\n";
  struct Case {
    const char* name;
    const char* fails;  // whose flushes fail; "" none, "1" every file's
    std::vector<std::string> flags;
    const char* file;
    std::string dump;
    int code;
    std::string err;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"JournalInPlace",
       "f.bin.tavlorn-journal",
       {},
       "f.bin",
       "00000001h: 5A Z\n",
       2,
       journalFails,
       {"f.bin 0644 ABCD"}},
      {"JournalResized",
       "f.bin.tavlorn-journal",
       {},
       "f.bin",
       "-size 4\n+size 2\n",
       2,
       journalFails,
       {"f.bin 0644 ABCD"}},
      // FILE's flush fails, and so does the flush of FILE put back.
      {"InPlace",
       "f.bin",
       {},
       "f.bin",
       "00000001h: 5A Z\n",
       2,
       flush + notBack,
       {"f.bin 0644 ABCD", "f.bin.tavlorn-journal"}},
      {"Grown",
       "f.bin",
       {"--grow"},
       "f.bin",
       "00000005h: 5A Z\n",
       2,
       flush + notBack,
       {"f.bin 0644 ABCD", "f.bin.tavlorn-journal"}},
      {"CutWithoutWrites",
       "f.bin",
       {},
       "f.bin",
       "-size 4\n+size 2\n",
       2,
       flush + notBack,
       {"f.bin 0644 ABCD", "f.bin.tavlorn-journal"}},
      {"New",
       "1",
       {},
       "n.bin",
       "00000001h: 5A Z\n",
       2,
       "tavlorn-patch: w/n.bin: flushing to the disk failed; the data may not "
       "be all there\n",
       {"f.bin 0644 ABCD"}},
      {"NewWithASize",
       "1",
       {},
       "n.bin",
       "+size 4\n00000001h: 5A Z\n",
       2,
       "tavlorn-patch: w/n.bin: flushing to the disk failed; the data may not "
       "be all there\n",
       {"f.bin 0644 ABCD"}},
      {"InPlaceNotTold",
       "",
       {},
       "f.bin",
       "00000001h: 5A Z\n",
       0,
       "",
       {"f.bin 0644 AZCD"}},
      {"NewNotTold",
       "",
       {},
       "n.bin",
       "00000001h: 5A Z\n",
       0,
       "",
       {"f.bin 0644 ABCD", "n.bin 0644 \\x00Z"}},
  };
  options_.umask = 022;
  for (const Case& c : cases) {
    freshFolder("w");
    writeFile(path("w/f.bin"), "ABCD");
    ASSERT_EQ(chmod(path("w/f.bin").c_str(), 0644), 0);
    writeFile(path("d.txt"), c.dump);
    options_.environment = {std::string("LD_PRELOAD=") + TAVLORN_FAILS_SHIM};
    if (*c.fails)
      options_.environment.push_back(std::string("TAVLORN_FSYNC_FAILS=") +
                                     c.fails);
    std::vector<std::string> args = c.flags;
    args.push_back("--new");
    args.push_back(std::string("w/") + c.file);
    args.push_back("d.txt");
    RunResult result = patch(args);
    EXPECT_EQ(result.exitCode, c.code) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    std::vector<std::string> names = listing(path("w"));
    // The journal is named only; its bytes are its own business.
    for (std::string& n : names)
      if (n.find(".tavlorn-journal") != std::string::npos)
        n = n.substr(0, n.find(' '));
    EXPECT_EQ(names, c.after) << c.name;
  }
#else
  GTEST_SKIP() << "needs the Linux shim";
#endif
}

// The staged file is held (open and locked) until it has FILE's name, and
// closed then. A close that fails after its flush went well may yet be a
// lost write: the run says so and fails. FILE holds its new bytes, as they
// were flushed, and no staged file is left.
TEST_F(PatchFileFailure, StagedFileThatCannotBeClosed) {
#ifdef TAVLORN_FAILS_SHIM
  if (underEmulator()) GTEST_SKIP() << "the shim works on Linux programs only";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* file;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"New",
       {"--new", "w/n.bin", "d.txt"},
       "n.bin",
       {"f.bin 0644 ABCD", "n.bin 0644 \\x00Z"}},
      {"Rebuilt", {"w/f.bin", "h.txt"}, "f.bin", {"f.bin 0644 AXYCD"}},
  };
  options_.umask = 022;
  for (const Case& c : cases) {
    freshFolder("w");
    writeFile(path("w/f.bin"), "ABCD");
    ASSERT_EQ(chmod(path("w/f.bin").c_str(), 0644), 0);
    writeFile(path("d.txt"), "00000001h: 5A Z\n");
    // Two bytes in for one: a hunk that moves bytes, so FILE is rebuilt.
    writeFile(path("h.txt"),
              "-size 4\n+size 5\n@@ -00000001h,1 +00000001h,2 @@\n"
              "-00000000h: 41 42 43 44 ABCD\n"
              "+00000000h: 41 58 59 43 44 AXYCD\n");
    options_.environment = {std::string("LD_PRELOAD=") + TAVLORN_FAILS_SHIM,
                            std::string("TAVLORN_CLOSE_FAILS=") + c.file};
    RunResult result = patch(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_EQ(result.err, std::string("tavlorn-patch: w/") + c.file +
                              ": flushing to the disk failed; the data may "
                              "not be all there\n")
        << c.name;
    EXPECT_EQ(listing(path("w")), c.after) << c.name;
  }
#else
  GTEST_SKIP() << "needs the Linux shim";
#endif
}

#if defined(__linux__)
// A limit on the size of a file (ulimit -f) makes the journal, or the file a
// rebuild stages, fail partway through a dump of many blocks: the message
// says so with the system's reason, not that the dump changed, nor nothing;
// FILE stays as it was, and neither journal nor staged file is left.
TEST_F(PatchFileFailure, LargeDumpOverAFileSizeLimit) {
  if (underEmulator() || underWrapper())
    GTEST_SKIP() << "the limit is set by this platform's shell";
  const std::string old = patterned(1 << 20);
  // Every other line of the first 640 KiB changed, in lines without their
  // character column: far more than a block of the dump, and a journal of
  // one record each.
  std::string gaps;
  for (std::size_t at = 0; at < (640u << 10); at += 32) {
    char line[80];
    int n = std::snprintf(line, sizeof line, "%08zXh:", at);
    gaps.append(line, static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < 16; ++i) {
      std::snprintf(line, sizeof line, " %02X",
                    static_cast<unsigned char>(old[at + i]) ^ 0x55u);
      gaps += line;
    }
    gaps += "\n";
  }
  // Two bytes in front and a byte changed every 300: a diff of hunks.
  std::string moved = "XY" + old;
  for (std::size_t i = 0; i < moved.size(); i += 300)
    moved[i] = static_cast<char>(moved[i] ^ 0x55);
  writeFile(path("new.bin"), moved);
  struct Case {
    const char* name;
    const char* limit;  // in blocks of the shell's ulimit -f
    std::string err;
  };
  const Case cases[] = {
      {"journal", "64",
       "tavlorn-patch: f.bin: the journal cannot be written: File too "
       "large\n"},
      {"rebuild", "256",
       "tavlorn-patch: f.bin: cannot be built anew beside it; left as it "
       "was: File too large\n"},
  };
  for (const Case& c : cases) {
    freshFolder("w");
    writeFile(path("w/f.bin"), old);
    if (std::string(c.name) == "journal") {
      writeFile(path("w/d.txt"), gaps);
    } else {
      RunResult made = diff({"--color=never", "w/f.bin", "new.bin"});
      ASSERT_EQ(made.exitCode, 1) << made.err;
      ASSERT_GT(made.out.size(), 300000u);
      writeFile(path("w/d.txt"), made.out);
    }
    RunOptions shell = options_;
    shell.program = "/bin/sh";
    shell.directory = path("w");
    std::vector<std::string> args = {"-c",
                                     std::string("trap '' XFSZ; ulimit -f ") +
                                         c.limit + "; exec \"$@\" f.bin d.txt",
                                     "sh", patchToolPath()};
    RunResult result = runTool(args, shell);
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(readFile(path("w/f.bin")), old) << c.name;
    EXPECT_EQ(listing(path("w"), false),
              (std::vector<std::string>{"d.txt", "f.bin"}))
        << c.name;
  }
}
#endif

// --- Large and piped dumps.

using PatchFileLargeDump = PatchFileTest;

#if defined(__linux__)
// The files a folder saw created and removed, through inotify, of the names
// a scratch file takes ("tavlorn-" and six characters).
class ScratchWatch {
 public:
  explicit ScratchWatch(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 &&
        inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~ScratchWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool watching() const { return fd_ >= 0; }
  // What happened since the last call.
  void read(std::vector<std::string>* created,
            std::vector<std::string>* removed) {
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t got;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + got;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(p);
        std::string name = e->len ? e->name : "";
        bool scratch = !(e->mask & IN_ISDIR) && name.size() == 14 &&
                       name.compare(0, 8, "tavlorn-") == 0;
        if (scratch && (e->mask & IN_CREATE)) created->push_back(name);
        if (scratch && (e->mask & IN_DELETE)) removed->push_back(name);
        p += sizeof(inotify_event) + e->len;
      }
    }
  }

 private:
  int fd_ = -1;
};
#endif

// A dump of a few hundred KiB, more than one block of the spool and of the
// reader, builds the file byte for byte and patches one in place, from a
// file and through a pipe. A piped dump's scratch file goes into TMPDIR and
// is gone from it at once.
TEST_F(PatchFileLargeDump, AppliesByteForByte) {
  const std::string bytes = patterned(0x11111);
  writeFile(path("src.bin"), bytes);
  ASSERT_NO_FATAL_FAILURE(dumpWith({}, "src.bin", "d.txt"));
  const std::string dump = readFile(path("d.txt"));
  ASSERT_GT(dump.size(), 4u * 64 * 1024);
  ASSERT_EQ(mkdir(path("scratch").c_str(), 0755), 0);
  // Windows takes its temporary folder from elsewhere.
  bool tmpdirCounts = platformWord() != "Win32";
  struct Case {
    const char* name;
    bool piped, inPlace;
  };
  const Case cases[] = {
      {"NewFromAFile", false, false},
      {"NewThroughAPipe", true, false},
      {"InPlaceFromAFile", false, true},
      {"InPlaceThroughAPipe", true, true},
  };
  for (const Case& c : cases) {
    removeTree(path("out.bin"));
    if (c.inPlace) writeFile(path("out.bin"), std::string(bytes.size(), 'x'));
    options_.stdinFromPipe = c.piped;
    options_.stdinText = c.piped ? dump : "";
    // Not for Windows: the emulator would keep its own files there.
    options_.environment.clear();
    if (tmpdirCounts) options_.environment = {"TMPDIR=" + path("scratch")};
#if defined(__linux__)
    ScratchWatch watch(path("scratch"));
#endif
    RunResult result = patch({"--new", "out.bin", c.piped ? "-" : "d.txt"});
    EXPECT_EQ(result.exitCode, 0) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    std::string built = readFile(path("out.bin"));
    EXPECT_EQ(built.size(), bytes.size()) << c.name;
    // Compared as a whole: a mismatch would print all of it.
    EXPECT_TRUE(built == bytes) << c.name;
    EXPECT_EQ(listing(path("scratch"), false), std::vector<std::string>{})
        << c.name;
#if defined(__linux__)
    if (!tmpdirCounts || !watch.watching()) continue;
    std::vector<std::string> created, removed;
    watch.read(&created, &removed);
    EXPECT_EQ(created.size(), c.piped ? 1u : 0u) << c.name;
    EXPECT_EQ(removed, created) << c.name;
#endif
  }
}

#if defined(__linux__)
// TMPDIR set to nothing is as if it were not set: the scratch file goes into
// /tmp, not into the root folder, which an empty folder name would give.
TEST_F(PatchFileLargeDump, EmptyTmpdirMeansTheSystemsFolder) {
  if (platformWord() == "Win32")
    GTEST_SKIP() << "Windows takes its temporary folder from elsewhere";
  ScratchWatch root("/"), tmp("/tmp");
  if (!root.watching() || !tmp.watching())
    GTEST_SKIP() << "cannot watch / and /tmp";
  options_.stdinFromPipe = true;
  options_.stdinText = "00000000h: 41 47 AG\n00000002h: 48 H\n";
  options_.environment = {"TMPDIR="};
  RunResult result = patch({"--new", "p.bin"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(readFile(path("p.bin")), "AGH");
  std::vector<std::string> inRoot, removedFromRoot, inTmp, removedFromTmp;
  root.read(&inRoot, &removedFromRoot);
  tmp.read(&inTmp, &removedFromTmp);
  EXPECT_EQ(inRoot, std::vector<std::string>{});
  // Other tests running beside this one may add and remove their own, in
  // any order, and a moment later: every scratch file made while this run
  // went on is gone once the others' are done.
  EXPECT_GE(inTmp.size(), 1u);
  std::set<std::string> made(inTmp.begin(), inTmp.end());
  std::set<std::string> gone(removedFromTmp.begin(), removedFromTmp.end());
  auto allGone = [&] {
    for (const std::string& name : made)
      if (!gone.count(name)) return false;
    return true;
  };
  for (int wait = 0; wait < 40 && !allGone(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> later, laterRemoved;
    tmp.read(&later, &laterRemoved);
    gone.insert(laterRemoved.begin(), laterRemoved.end());
  }
  for (const std::string& name : made)
    EXPECT_TRUE(gone.count(name)) << "/tmp/" << name << " left behind";
}
#endif

// A line near the end of a dump over 64 KiB that writes bytes an earlier
// line wrote: the lines before it are read again to find that line, and the
// reading goes on where it was, so the lines after it are taken once, and
// only the repeat is reported. Nothing is built.
TEST_F(PatchFileLargeDump, RepeatAfterTheFirstBlockIsReportedOnce) {
  const std::string bytes = patterned(0x8000);
  writeFile(path("src.bin"), bytes);
  ASSERT_NO_FATAL_FAILURE(dumpWith({}, "src.bin", "d.txt"));
  const std::string dump = readFile(path("d.txt"));
  std::vector<std::string> lines;
  for (std::size_t from = 0, end; from < dump.size(); from = end + 1) {
    end = dump.find('\n', from);
    lines.push_back(dump.substr(from, end + 1 - from));
  }
  ASSERT_EQ(lines.size(), 0x800u);
  // The line that reaches across the first 64 KiB of the dump.
  std::size_t across = 64 * 1024 / lines[0].size();
  ASSERT_GT(dump.size(), 64u * 1024 + lines[0].size() * 8);
  struct Case {
    const char* name;
    std::size_t repeated;  // index of the line repeated
    bool piped;
  };
  const Case cases[] = {
      {"FirstLine", 0, false},
      {"LineAcrossTheBlock", across, false},
      {"LineJustBefore", lines.size() - 6, false},
      {"FirstLineThroughAPipe", 0, true},
      {"LineAcrossTheBlockThroughAPipe", across, true},
  };
  for (const Case& c : cases) {
    // The repeat goes in before the last five lines.
    std::string edited;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == lines.size() - 5) edited += lines[c.repeated];
      edited += lines[i];
    }
    writeFile(path("e.txt"), edited);
    options_.stdinFromPipe = c.piped;
    options_.stdinText = c.piped ? edited : "";
    RunResult result = patch({"out.bin", c.piped ? "-" : "e.txt"});
    std::string said =
        "tavlorn-patch: " + std::string(c.piped ? "-" : "e.txt") + ":" +
        std::to_string(lines.size() - 4) +
        ": writes bytes that another line writes too (so does line " +
        std::to_string(c.repeated + 1) + ")\n";
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_EQ(result.err, withLineEnds(said)) << c.name;
    EXPECT_FALSE(fileExists(path("out.bin"))) << c.name;
    EXPECT_FALSE(fileExists(path("out.bin.tavlorn-patch-0"))) << c.name;
  }
}

}  // namespace
}  // namespace tavlorn_test
