// End-to-end runs of tavlorn-patch under hostile use: dumps whose character
// column looks like pairs, dumps that change between the passes, files
// swapped under the run, and the other ways a patch could write what it did
// not check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

using PatchHostile = FolderTest;

// Partial dumps of text that looks like hex (digits, A to F, blanks), laid
// out with random widths and ranges, applied unedited: the file keeps every
// byte, with or without the check of the characters, or the dump is refused
// as ambiguous. A diff of the file against itself checks the same way.
TEST_F(PatchHostile, HexLookingTextNeverChangesTheFile) {
  std::mt19937 pick(18);
  const char alphabet[] = "0123456789ABCDEFabcdef    ";
  int applied = 0;
  for (int round = 0; round < 40; ++round) {
    std::string text;
    std::size_t size = 8 + pick() % 120;
    for (std::size_t i = 0; i < size; ++i)
      text += alphabet[pick() % (sizeof alphabet - 1)];
    writeFile(path("f.bin"), text);
    std::size_t start = pick() % size;
    std::vector<std::string> args = {
        "-w" + std::to_string(1 + pick() % 12), "-S" + std::to_string(start),
        "-L" + std::to_string(1 + pick() % (size - start))};
    if (start == 0) args.erase(args.begin() + 1);
    dumpWith(args, "f.bin", "d.txt");
    // The same lines as a diff that keeps them: every "-" line must hold.
    std::string dump = readFile(path("d.txt")), diff;
    for (std::size_t from = 0, end; (end = dump.find('\n', from)) != dump.npos;
         from = end + 1) {
      std::string line = dump.substr(from, end + 1 - from);
      diff += "-" + line + "+" + line;
    }
    writeFile(path("diff.txt"), diff);
    const std::vector<std::vector<std::string>> runs = {
        {"--no-text-check", "f.bin", "d.txt"},
        {"--with-text", "f.bin", "d.txt"},
        {"--check", "--no-text-check", "f.bin", "d.txt"},
        {"--no-text-check", "f.bin", "diff.txt"}};
    for (const std::vector<std::string>& run : runs) {
      RunResult r = patch(run);
      std::string label = text + " " + args[0] + " " + run[0] + " " + run[2];
      EXPECT_EQ(readFile(path("f.bin")), text) << label;
      if (r.exitCode == 0) {
        ++applied;
        continue;
      }
      EXPECT_EQ(r.exitCode, 2) << label << r.err;
      bool ambiguous = r.err.find("two ways") != std::string::npos ||
                       r.err.find("with and without the character column") !=
                           std::string::npos;
      EXPECT_TRUE(ambiguous) << label << r.err;
    }
  }
  // Most dumps have a line that settles the reading.
  EXPECT_GT(applied, 80);
}

TEST_F(PatchHostile, LinesThatReadTwoWaysAreRefused) {
  struct Row {
    const char* name;
    std::vector<std::string> flags;
    std::string dump;
    int code;
    std::string after;  // new.bin's bytes when the code is 0
    std::string err;
  };
  const Row rows[] = {
      // Bytes 01 01 dumped with -r1: "01 01 11" is also 01 01 11 with its
      // three blanks taken, and nothing in the dump tells.
      {"ControlBytesShownAsDigits",
       {},
       "00000000h: 01 01 11\n",
       2,
       "",
       "tavlorn-patch: d.txt:1: reads with and without the character "
       "column, as other bytes: say --hex-only or --with-text\n"},
      {"SettledByAnotherLine",
       {},
       "00000000h: 01 01 11\n00000002h: 41 47 AG\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:12: the character column can be read two "
       "ways\n"},
      {"SaidHexOnly",
       {"--hex-only"},
       "00000000h: 01 01 11\n",
       0,
       std::string("\1\1\x11", 3),
       ""},
      {"KnownReplacement",
       {},
       "00000000h: 01 47 1G\n00000002h: 01 01 11\n",
       0,
       std::string("\1G\1\1", 4),
       ""},
      // The pairs edited, the column left showing the old bytes "Da", which
      // could be one more pair: refused, not written as three bytes.
      {"EditedPairsUnderNoTextCheck",
       {"--no-text-check"},
       "00000000h: 45 61 Da\n",
       2,
       "",
       "tavlorn-patch: d.txt:1: reads with and without the character "
       "column, as other bytes: say --hex-only or --with-text\n"},
      {"EditedPairsSettledByAnotherLine",
       {"--no-text-check"},
       "00000000h: 45 61 Da\n00000002h: 41 47 AG\n",
       2,
       "",
       "tavlorn-patch: d.txt:1:12: the character column can be read two "
       "ways\n"},
  };
  for (const Row& r : rows) {
    writeFile(path("d.txt"), r.dump);
    std::vector<std::string> args = r.flags;
    args.push_back("--new");
    args.push_back("new.bin");
    args.push_back("d.txt");
    RunResult result = patch(args);
    EXPECT_EQ(result.exitCode, r.code) << r.name << result.err;
    EXPECT_EQ(result.err, withLineEnds(r.err)) << r.name;
    if (r.code == 0) {
      EXPECT_EQ(readFile(path("new.bin")), r.after) << r.name;
    } else {
      EXPECT_FALSE(fileExists(path("new.bin"))) << r.name;
    }
    removeTree(path("new.bin"));
  }
}

// DUMP naming FILE itself, also through a link, is refused: writing FILE
// would change the dump being written from.
TEST_F(PatchHostile, DumpThatIsTheFileItself) {
  dumpWith({}, "ex.bin", "s.txt");
  const std::string dump = readFile(path("s.txt"));
  std::vector<std::vector<std::string>> runs = {{"s.txt", "s.txt"}};
  if (!underEmulator()) {
    ASSERT_EQ(symlink("s.txt", path("l.txt").c_str()), 0);
    runs.push_back({"l.txt", "s.txt"});
  }
  for (const std::vector<std::string>& run : runs) {
    RunResult r = patch(run);
    EXPECT_EQ(r.exitCode, 2) << run[0];
    EXPECT_EQ(r.err, withLineEnds("tavlorn-patch: s.txt: is the file to be "
                                  "patched itself\n"))
        << run[0];
    EXPECT_EQ(readFile(path("s.txt")), dump) << run[0];
  }
}

// Races made on purpose at a chosen moment: a command runs at the Nth
// rewind of a file, as another process could run it then. The rewinds of
// the dump: 1 before the first pass, 2 before the check, 3 before the
// journal is written (which compares the dump with the checked one), 4
// before the lines are written (for a rebuild, 3 before FILE is built
// anew); a line out of order makes the check look back at the lines before
// it, with a rewind of its own (3).
TEST_F(PatchHostile, ChangesBetweenThePasses) {
#ifdef TAVLORN_FAILS_SHIM
  if (underEmulator()) GTEST_SKIP() << "the shim works on Linux programs only";
  struct Row {
    const char* name;
    const char* file;
    std::string dump;
    const char* at;
    const char* run;
    int code;
    std::string err;
    std::string fileAfter;  // empty: FILE must not exist
    bool dryRun = false;    // with --dry-run, which reads the dump no more
  };
  const std::string ex = exampleBytes();
  const std::string edit = "00000000h: 58 X\n";
  const std::string diff = "-00000000h: 44 61 Da\n+00000000h: 58 59 XY\n";
  // Three bytes for "Da": a diff of hunks, which rebuilds FILE.
  writeFile(path("old.bin"), ex);
  writeFile(path("new.bin"), "XYZ" + ex.substr(2));
  const std::string hunks = FolderTest::diff({"old.bin", "new.bin"}).out;
  ASSERT_NE(hunks.find("\n@@ "), std::string::npos) << hunks;
  const Row rows[] = {
      // The dump grows a line past FILE's end after it was checked.
      {"DumpChangedAfterTheCheck", "f.bin", edit, "3",
       "printf '00FFFFF0h: 5A Z\\n' >> d.txt", 2,
       "tavlorn-patch: d.txt: changed while it was being read; nothing was "
       "written\n",
       ex},
      {"DumpChangedBeforeTheJournal", "f.bin", edit, "3",
       "printf '00000001h: 59 Y\\n' > d.txt", 2,
       "tavlorn-patch: d.txt: changed while it was being read; nothing was "
       "written\n",
       ex},
      {"DumpChangedBeforeTheWrites", "f.bin", edit, "4",
       "printf '00000001h: 59 Y\\n' > d.txt", 2,
       "tavlorn-patch: d.txt: changed while it was being read; writing "
       "stopped\n",
       ex},
      // The lines the check looks back at differ from those it read.
      {"DumpChangedUnderTheLookBack", "f.bin",
       "00000010h: 41 A\n00000000h: 58 X\n", "3",
       "printf '00000011h: 42 B\n00000000h: 58 X\n' > d.txt", 2,
       "tavlorn-patch: d.txt: changed while it was being read; nothing was "
       "written\n",
       ex, true},
      // Another file renamed over FILE after FILE was checked: the file
      // that was checked is not the one the name leads to any more.
      {"FileReplaced", "f.bin", diff, "2", "mv other.bin f.bin", 2,
       "tavlorn-patch: f.bin: was replaced while it was being checked; "
       "nothing was written\n",
       "other bytes"},
      {"FileReplacedWhileRebuilt", "f.bin", hunks, "3", "mv other.bin f.bin", 2,
       "tavlorn-patch: f.bin: was replaced while it was being checked; "
       "nothing was written\n",
       "other bytes"},
      // A FILE that appears while a new one is built is left alone.
      {"FileAppeared", "new.bin", edit, "2", "printf keep > new.bin", 2,
       "tavlorn-patch: new.bin: appeared while it was being built; left as it "
       "is\n",
       "keep"},
  };
  for (const Row& r : rows) {
    writeFile(path("f.bin"), ex);
    writeFile(path("other.bin"), "other bytes");
    removeTree(path("new.bin"));
    writeFile(path("d.txt"), r.dump);
    options_.environment = {std::string("LD_PRELOAD=") + TAVLORN_FAILS_SHIM,
                            "TAVLORN_RACE_NAME=d.txt",
                            std::string("TAVLORN_RACE_AT=") + r.at,
                            std::string("TAVLORN_RACE_RUN=") + r.run};
    RunResult result =
        patch({r.dryRun ? "--dry-run" : "--new", r.file, "d.txt"});
    EXPECT_EQ(result.exitCode, r.code) << r.name;
    EXPECT_EQ(result.err, r.err) << r.name;
    EXPECT_EQ(readFile(path(r.file)), r.fileAfter) << r.name;
    for (int i = 0; i < 3; ++i) {
      std::string staged =
          std::string(r.file) + ".tavlorn-patch-" + std::to_string(i);
      EXPECT_FALSE(fileExists(path(staged))) << r.name << " " << staged;
    }
  }
#else
  GTEST_SKIP() << "no preloaded shim on this platform";
#endif
}

// A dump an editor saved in another encoding: its character column's bytes
// from 0x80 became characters of two or three bytes. Refused in one line
// that names the cure; with --hex-only the pairs alone are read, edits and
// all.
TEST_F(PatchHostile, ReencodedDumpReadsWithHexOnly) {
  const std::string block = std::string(
                                "A\xF6\x80"
                                "B",
                                4) +
                            "0123456789AB";
  const std::string bytes = block + block;
  writeFile(path("f.bin"), bytes);
  ageFile("f.bin");
  // Pair 41 of the first line made 5A; the column as UTF-8 from Latin-1,
  // then with the replacement character for each byte that was no UTF-8.
  for (const std::string& column : {std::string("A\xC3\xB6\xC2\x80"
                                                "B0123456789AB"),
                                    std::string("A\xEF\xBF\xBD\xEF\xBF\xBD"
                                                "B0123456789AB")}) {
    const std::string pairs = "F6 80 42 30 31 32 33 34 35 36 37 38 39 41 42 ";
    writeFile(path("d.txt"), "00000000h: 5A " + pairs + column + "\n" +
                                 "00000010h: 41 " + pairs + column + "\n");
    RunResult refused = patch({"f.bin", "d.txt"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err,
              withLineEnds("tavlorn-patch: d.txt:1: the character column "
                           "holds characters of more than one byte, as in a "
                           "dump an editor saved in another encoding; "
                           "--hex-only reads the pairs alone\n"));
    EXPECT_EQ(readFile(path("f.bin")), bytes);
    EXPECT_EQ(modified("f.bin"), agedTime);
    RunResult applied = patch({"--hex-only", "f.bin", "d.txt"});
    EXPECT_EQ(applied.exitCode, 0) << applied.err;
    EXPECT_EQ(readFile(path("f.bin")), "Z" + bytes.substr(1));
    writeFile(path("f.bin"), bytes);
    ageFile("f.bin");
  }
}

// Dumps that say what is wrong with them as a whole, or that ask nothing.
TEST_F(PatchHostile, DumpsAsAWhole) {
  struct Row {
    const char* name;
    std::string dump;
    int code;
    std::string err;
    std::string after;  // f.bin's bytes after
  };
  const std::string ex = exampleBytes();
  const Row rows[] = {
      // Editors on Windows put a byte-order mark first; columns still count
      // it, as it stands in the file.
      {"ByteOrderMark",
       "\xEF\xBB\xBF"
       "00000000h: 58 X\n",
       0, "", "X" + ex.substr(1)},
      {"ByteOrderMarkAndABadPair",
       "\xEF\xBB\xBF"
       "00000000h: 5G X\n",
       2, "tavlorn-patch: d.txt:1:15: not a hex pair\n", ex},
      {"Utf16",
       std::string("\xFF\xFE"
                   "0\0"
                   "0\0",
                   6),
       2, "tavlorn-patch: d.txt: is UTF-16 text; save it as UTF-8 or ASCII\n",
       ex},
      {"Utf16WithoutMark",
       std::string("0\0"
                   "0\0"
                   "h\0",
                   6),
       2, "tavlorn-patch: d.txt: is UTF-16 text; save it as UTF-8 or ASCII\n",
       ex},
      // A file given as the dump (the two names swapped): one line says so.
      {"NulBytes",
       "00000000h: 58 X\n" +
           std::string("\x7F"
                       "ELF\x02\x01\0\0",
                       8) +
           "\n",
       2,
       "tavlorn-patch: d.txt: holds a NUL byte (line 2): it is no dump, which "
       "is text\n",
       ex},
      {"StrayCarriageReturn", "00000000h: 58 X\r\r\n", 2,
       "tavlorn-patch: d.txt:1:16: a carriage return (CR) inside the line\n",
       ex},
      {"OnlyComments", "# tavlorn-diff a b\n\n   \n", 0,
       "tavlorn-patch: d.txt: no dump lines; nothing to do\n", ex},
      {"Empty", "", 0, "tavlorn-patch: d.txt: no dump lines; nothing to do\n",
       ex},
  };
  for (const Row& r : rows) {
    writeFile(path("f.bin"), ex);
    ageFile("f.bin");
    writeFile(path("d.txt"), r.dump);
    RunResult result = patch({"f.bin", "d.txt"});
    EXPECT_EQ(result.exitCode, r.code) << r.name;
    EXPECT_EQ(result.err, withLineEnds(r.err)) << r.name;
    EXPECT_EQ(readFile(path("f.bin")), r.after) << r.name;
    if (r.after == ex) {
      EXPECT_EQ(modified("f.bin"), agedTime) << r.name;
    }
    // A new FILE is not made from a dump that asks nothing.
    if (r.code == 0 && r.after == ex) {
      RunResult none = patch({"new.bin", "d.txt"});
      EXPECT_EQ(none.exitCode, 0) << r.name;
      EXPECT_FALSE(fileExists(path("new.bin"))) << r.name;
      EXPECT_TRUE(fileExists(path("d.txt"))) << r.name;
    }
  }
}

// A dump that cannot be read, or not copied where it must be, names itself
// and the cause; one that cannot be read twice by name is copied first.
TEST_F(PatchHostile, DumpsThatMustBeCopiedOrCannotBeRead) {
  const std::string dump = "00000000h: 58 59 XY\n";
  writeFile(path("f.bin"), "ABCD");
  RunResult missing = patch({"f.bin", "none.txt"});
  EXPECT_EQ(missing.exitCode, 2);
  const std::string cannot = "tavlorn-patch: none.txt: cannot be read: ";
  // The cause in the system's words; Windows has its own.
  EXPECT_EQ(missing.err.substr(0, cannot.size()), cannot);
  if (platformWord() != "Win32") {
    EXPECT_EQ(missing.err, cannot + "No such file or directory\n");
  }
  if (underEmulator()) return;  // the rest needs this platform's own streams

  // Standard input from a pipe, named as /dev/stdin.
  options_.stdinFromPipe = true;
  options_.stdinText = dump;
  RunResult named = patch({"f.bin", "/dev/stdin"});
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(readFile(path("f.bin")), "XYCD");

  // A scratch folder that does not exist; not through a wrapper, which
  // needs TMPDIR too (valgrind does not start without it).
  if (!underWrapper()) {
    writeFile(path("f.bin"), "ABCD");
    options_.environment = {"TMPDIR=" + path("gone")};
    RunResult noFolder = patch({"f.bin"});
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_EQ(noFolder.err,
              "tavlorn-patch: -: cannot be copied to a scratch "
              "file in " +
                  path("gone") + ": No such file or directory\n");
    EXPECT_EQ(readFile(path("f.bin")), "ABCD");
    options_.environment.clear();
  }
  options_.stdinFromPipe = false;

  // A FIFO, read as its writer writes it.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  std::thread writer([&] {
    int fd = open(path("fifo").c_str(), O_WRONLY);
    if (fd < 0) return;
    ssize_t done = write(fd, dump.data(), dump.size());
    (void)done;
    close(fd);
  });
  RunResult fifo = patch({"f.bin", "fifo"});
  writer.join();
  EXPECT_EQ(fifo.exitCode, 0) << fifo.err;
  EXPECT_EQ(readFile(path("f.bin")), "XYCD");

  // Denied and missing read differently.
  writeFile(path("denied.txt"), dump);
  ASSERT_EQ(chmod(path("denied.txt").c_str(), 0), 0);
  options_.unprivileged = true;
  RunResult denied = patch({path("f.bin"), path("denied.txt")});
  EXPECT_EQ(denied.exitCode, 2);
  EXPECT_EQ(denied.err, "tavlorn-patch: " + path("denied.txt") +
                            ": cannot be read: Permission denied\n");
}

// A FILE whose name is near the name limit: the staged name is cut to fit,
// and the FILE is made.
TEST_F(PatchHostile, LongFileNames) {
  writeFile(path("d.txt"), "00000000h: 58 X\n");
  for (std::size_t length : {200u, 240u, 255u}) {
    std::string name(length, 'n');
    // A name of characters of two bytes each, cut at a character boundary.
    std::string wide;
    while (wide.size() + 2 <= length) wide += "\xC3\xA9";
    for (const std::string& file : {name, wide}) {
      RunResult r = patch({"--new", file, "d.txt"});
      EXPECT_EQ(r.exitCode, 0) << length << r.err;
      EXPECT_EQ(readFile(path(file)), "X") << length;
      removeTree(path(file));
    }
  }
}

}  // namespace
}  // namespace tavlorn_test
