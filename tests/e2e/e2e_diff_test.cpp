// End-to-end runs of tavlorn-diff: its output exactly, and the guarantee
// that tavlorn-patch turns OLD into NEW with it (and back with -R), for many
// pairs of files, widths and contexts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"
#include "version.h"

namespace tavlorn_test {
namespace {

// A message that ends with the system's text for a cause: exactly `native`
// here; on Windows, which words its causes in its own way, some text.
void expectCause(const std::string& err, const std::string& start,
                 const std::string& native, const std::string& label) {
  if (platformWord() != "Win32") {
    EXPECT_EQ(err, start + native + "\n") << label;
    return;
  }
  EXPECT_EQ(err.substr(0, start.size()), start) << label << ": " << err;
  EXPECT_GT(err.size(), start.size() + lineEnd().size()) << label;
}

// The null device by the name each platform gives it.
std::string nullDevice() {
  return platformWord() == "Win32" ? "NUL" : "/dev/null";
}

class Diff : public FolderTest {
 protected:
  // tavlorn-patch with `input` as its standard input.
  RunResult patch(const std::vector<std::string>& args,
                  const std::string& input) {
    writeFile(path("diff.txt"), input);
    RunOptions saved = options_;
    options_.stdinPath = "diff.txt";
    RunResult result = FolderTest::patch(args);
    options_ = saved;
    return result;
  }

  // Diffs old and new, then checks both directions of the guarantee.
  void roundTrip(const std::string& before, const std::string& after,
                 const std::vector<std::string>& flags,
                 const std::string& label) {
    writeFile(path("old.bin"), before);
    writeFile(path("new.bin"), after);
    std::vector<std::string> args = flags;
    args.push_back("old.bin");
    args.push_back("new.bin");
    RunResult d = diff(args);
    ASSERT_EQ(d.exitCode, before == after ? 0 : 1) << label << d.err;
    if (before == after) {
      EXPECT_EQ(d.out, "") << label;
      return;
    }
    RunResult forward = patch({"old.bin"}, d.out);
    EXPECT_EQ(forward.exitCode, 0) << label << forward.err;
    EXPECT_EQ(readFile(path("old.bin")), after) << label;
    writeFile(path("old.bin"), before);
    RunResult back = patch({"-R", "new.bin"}, d.out);
    EXPECT_EQ(back.exitCode, 0) << label << back.err;
    EXPECT_EQ(readFile(path("new.bin")), before) << label;
  }
};

TEST_F(Diff, ShowsTheChangedLinesExactly) {
  writeFile(path("a.bin"), exampleBytes());
  std::string changed = exampleBytes();
  changed[5] = 'B';
  writeFile(path("b.bin"), changed + "!!");
  RunResult result = diff({"a.bin", "b.bin"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            withLineEnds(
                "# tavlorn-diff a.bin b.bin\n"
                "-size 20\n"
                "+size 22\n"
                "-00000000h: 44 61 74 61 20 62 6C 6B 09 6C 69 6E 65 0D 0A 00 "
                "Data blk.line...\n"
                "+00000000h: 44 61 74 61 20 42 6C 6B 09 6C 69 6E 65 0D 0A 00 "
                "Data Blk.line...\n"
                "-00000010h: 45 4E 44 21                                     "
                "END!\n"
                "+00000010h: 45 4E 44 21 21 21                               "
                "END!!!\n"
                "# 2 lines changed: 1 byte replaced, 2 added\n"));
}

TEST_F(Diff, ContextWidthAndBrief) {
  std::string before(64, 'a'), after(64, 'a');
  after[40] = 'b';
  writeFile(path("a.bin"), before);
  writeFile(path("b.bin"), after);
  RunResult result = diff({"-w8", "--context=1", "a.bin", "b.bin"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, withLineEnds("# tavlorn-diff a.bin b.bin\n"
                                     " 00000020h: 61 61 61 61 61 61 61 61 "
                                     "aaaaaaaa\n"
                                     "-00000028h: 61 61 61 61 61 61 61 61 "
                                     "aaaaaaaa\n"
                                     "+00000028h: 62 61 61 61 61 61 61 61 "
                                     "baaaaaaa\n"
                                     " 00000030h: 61 61 61 61 61 61 61 61 "
                                     "aaaaaaaa\n"
                                     "# 1 line changed: 1 byte replaced\n"));
  RunResult brief = diff({"-q", "a.bin", "b.bin"});
  EXPECT_EQ(brief.exitCode, 1);
  EXPECT_EQ(brief.out, withLineEnds("Files a.bin and b.bin differ\n"));
  RunResult same = diff({"-q", "a.bin", "a.bin"});
  EXPECT_EQ(same.exitCode, 0);
  EXPECT_EQ(same.out, "");
}

TEST_F(Diff, Trouble) {
  writeFile(path("a.bin"), "A");
  RunResult missing = diff({"a.bin", "none.bin"});
  EXPECT_EQ(missing.exitCode, 2);
  expectCause(missing.err,
              "tavlorn-diff: none.bin: ", "No such file or directory",
              "Missing");
  RunResult width = diff({"-w101", "a.bin", "a.bin"});
  EXPECT_EQ(width.exitCode, 2);
  RunResult one = diff({"a.bin"});
  EXPECT_EQ(one.exitCode, 2);
  RunResult help = diff({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.substr(0, 23), "Usage: tavlorn-diff [OP");
  RunResult version = diff({"--version"});
  EXPECT_EQ(version.out, withLineEnds("tavlorn-diff (" TAVLORN_PRODUCT_NAME
                                      ") " TAVLORN_VERSION_TEXT "\n"));
}

// The guarantee over a table of pairs: edits, growth, shrinking, empty
// files, one byte.
TEST_F(Diff, GuaranteeOverPairs) {
  const std::string base = byteRun(0, 256) + byteRun(0, 100);
  std::string edited = base;
  edited[3] = 'x';
  edited[200] = 'y';
  std::string lastByte = base;
  lastByte.back() = '!';
  struct Pair {
    const char* name;
    std::string before, after;
  };
  const Pair pairs[] = {
      {"Edits", base, edited},
      {"LastByte", base, lastByte},
      {"Grows", base, base + "tail bytes"},
      {"Shrinks", base, base.substr(0, 77)},
      {"ShrinksToALine", base, base.substr(0, 32)},
      {"FromEmpty", "", base},
      {"ToEmpty", base, ""},
      {"OneByte", "A", "B"},
      {"OneByteAdded", "", "B"},
      {"Same", base, base},
  };
  for (const Pair& p : pairs)
    for (const std::vector<std::string>& flags : {std::vector<std::string>{},
                                                  {"-w1"},
                                                  {"-w7", "-C2"},
                                                  {"-w100", "-C1"}})
      roundTrip(p.before, p.after, flags,
                std::string(p.name) + " " + (flags.empty() ? "" : flags[0]));
}

// Random pairs, random widths and contexts: diffed and patched back.
TEST_F(Diff, RandomPairsPatchBack) {
  std::mt19937 pick(20261222);
  for (int round = 0; round < 25; ++round) {
    std::string before;
    std::size_t size = pick() % 700;
    for (std::size_t i = 0; i < size; ++i)
      before += static_cast<char>(pick() % 256);
    std::string after = before;
    for (int edits = pick() % 6; edits > 0 && !after.empty(); --edits)
      after[pick() % after.size()] = static_cast<char>(pick() % 256);
    if (pick() % 3 == 0) after.resize(pick() % 800, 'z');
    std::vector<std::string> flags = {"-w" + std::to_string(1 + pick() % 40),
                                      "-C" + std::to_string(pick() % 4)};
    roundTrip(before, after, flags, "round " + std::to_string(round));
  }
}

// A diff applied to a third file that does not hold OLD's bytes, or OLD's
// size, is refused and writes nothing.
TEST_F(Diff, ThirdFileIsRefused) {
  writeFile(path("old.bin"), "ABCDEFGH");
  writeFile(path("new.bin"), "ABCDEFGX");
  RunResult d = diff({"old.bin", "new.bin"});
  ASSERT_EQ(d.exitCode, 1);
  writeFile(path("third.bin"), "abcdefgh");
  RunResult refused = patch({"third.bin"}, d.out);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(readFile(path("third.bin")), "abcdefgh");

  writeFile(path("grown.bin"), "ABCDEFGHI");
  RunResult d2 = diff({"old.bin", "grown.bin"});
  writeFile(path("other.bin"), "ABCDEFGHIJ");
  RunResult sized = patch({"other.bin"}, d2.out);
  EXPECT_EQ(sized.exitCode, 1);
  EXPECT_EQ(readFile(path("other.bin")), "ABCDEFGHIJ");
}

// Names outside ASCII reach both companions whole; on Windows that takes
// the UTF-8 code page of their manifests.
TEST_F(Diff, FileNamesInUtf8) {
  const std::string before = "\xD1\x81\xD1\x82\xD0\xB0\xD1\x80.bin";  // стар
  const std::string after = "\xE6\x96\xB0.bin";                       // 新
  writeFile(path(before), "ABCD");
  writeFile(path(after), "ABCE");
  RunResult d = diff({before, after});
  EXPECT_EQ(d.exitCode, 1) << d.err;
  const std::string header =
      withLineEnds("# tavlorn-diff " + before + " " + after + "\n");
  EXPECT_EQ(d.out.substr(0, header.size()), header);
  RunResult applied = patch({before}, d.out);
  EXPECT_EQ(applied.exitCode, 0) << applied.err;
  EXPECT_EQ(readFile(path(before)), "ABCE");
}

TEST_F(Diff, PastFourGib) {
  // Both files are read whole, 8 GiB of it; through an emulator or valgrind
  // that takes many minutes.
  if (underEmulator() || underWrapper())
    GTEST_SKIP() << "too slow through an emulator or a wrapper";
  const off_t fourGib = off_t(1) << 32;
  std::string a = makeSparse("a.big", fourGib + 32, fourGib + 4, "ab");
  std::string b = makeSparse("b.big", fourGib + 40, fourGib + 4, "aB");
  RunResult d = diff({a, b});
  EXPECT_EQ(d.exitCode, 1);
  EXPECT_EQ(d.out,
            withLineEnds("# tavlorn-diff a.big b.big\n"
                         "-size 4294967328\n"
                         "+size 4294967336\n"
                         "-100000000h: 00 00 00 00 61 62 00 00 00 00 00 00 00 "
                         "00 00 00 ....ab..........\n"
                         "+100000000h: 00 00 00 00 61 42 00 00 00 00 00 00 00 "
                         "00 00 00 ....aB..........\n"
                         "+100000020h: 00 00 00 00 00 00 00 00                "
                         "         ........\n"
                         "# 2 lines changed: 1 byte replaced, 8 added\n"));
  RunResult applied = patch({a}, d.out);
  EXPECT_EQ(applied.exitCode, 0) << applied.err;
  RunResult again = diff({a, b});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, "");
}

TEST_F(Diff, Colour) {
  writeFile(path("a.bin"), "AB");
  writeFile(path("b.bin"), "AC");
  const std::string coloured =
      "# tavlorn-diff a.bin b.bin\n"
      "\x1b[31m-00000000h: 41 \x1b[7m42\x1b[27m" +
      std::string(43, ' ') +
      "A\x1b[7mB\x1b[27m\x1b[0m\n"
      "\x1b[32m+00000000h: 41 \x1b[7m43\x1b[27m" +
      std::string(43, ' ') +
      "A\x1b[7mC\x1b[27m\x1b[0m\n"
      "# 1 line changed: 1 byte replaced\n";
  const std::string plain =
      "# tavlorn-diff a.bin b.bin\n"
      "-00000000h: 41 42 " +
      std::string(42, ' ') +
      "AB\n"
      "+00000000h: 41 43 " +
      std::string(42, ' ') +
      "AC\n"
      "# 1 line changed: 1 byte replaced\n";
  EXPECT_EQ(diff({"--color=always", "a.bin", "b.bin"}).out,
            withLineEnds(coloured));
  EXPECT_EQ(diff({"--color=never", "a.bin", "b.bin"}).out, withLineEnds(plain));
  // auto: a pipe gets none, a terminal gets colour, NO_COLOR turns it off,
  // and --color alone wins over NO_COLOR.
  EXPECT_EQ(diff({"a.bin", "b.bin"}).out, withLineEnds(plain));
  if (underEmulator()) GTEST_SKIP() << "a Unix terminal is no Windows console";
  options_.stdoutMode = StdoutMode::terminal;
  EXPECT_EQ(diff({"a.bin", "b.bin"}).out, coloured);
  options_.environment = {"NO_COLOR=1"};
  EXPECT_EQ(diff({"a.bin", "b.bin"}).out, plain);
  EXPECT_EQ(diff({"--color", "a.bin", "b.bin"}).out, coloured);
  options_.environment = {"NO_COLOR="};
  EXPECT_EQ(diff({"a.bin", "b.bin"}).out, coloured);
}

// OLD and NEW that cannot be read are named, each with its own cause.
class DiffInputs : public Diff {};

TEST_F(DiffInputs, OpenFailuresNameTheFileAndTheCause) {
  writeFile(path("a.bin"), "A");
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string start, cause;
  };
  const Row rows[] = {
      {"MissingNew",
       {"a.bin", "none.bin"},
       "tavlorn-diff: none.bin: ",
       "No such file or directory"},
      {"MissingOld",
       {"none.bin", "a.bin"},
       "tavlorn-diff: none.bin: ",
       "No such file or directory"},
      {"Folder", {"a.bin", "sub"}, "tavlorn-diff: sub: ", "Is a directory"},
  };
  for (const Row& row : rows) {
    RunResult result = diff(row.args);
    EXPECT_EQ(result.exitCode, 2) << row.name;
    EXPECT_EQ(result.out, "") << row.name;
    expectCause(result.err, row.start, row.cause, row.name);
  }
}

// A file that exists but may not be read says so, unlike a missing one.
TEST_F(DiffInputs, DeniedFileSaysPermissionDenied) {
  if (underEmulator())
    GTEST_SKIP() << "the emulator keeps its own access rights";
  writeFile(path("a.bin"), "A");
  writeFile(path("secret.bin"), "B");
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(path("secret.bin").c_str(), 0200), 0);
  options_.unprivileged = true;
  RunResult result = diff({"a.bin", "secret.bin"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "tavlorn-diff: secret.bin: Permission denied\n");
}

// A file that holds less than its size says, as a sysfs attribute, fails in
// the reading: the file is named, and nothing is shown.
TEST_F(DiffInputs, ReadFailureNamesTheFile) {
  const char* attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat info;
  if (underEmulator() || stat(attribute, &info) != 0 || info.st_size <= 64)
    GTEST_SKIP() << "needs a sysfs attribute larger than its content";
  ASSERT_EQ(symlink(attribute, path("attr").c_str()), 0);
  writeFile(path("full.bin"), std::string(info.st_size, 'x'));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"full.bin", "attr"}, {"attr", "full.bin"}}) {
    RunResult result = diff(args);
    EXPECT_EQ(result.exitCode, 2) << args[0];
    EXPECT_EQ(result.out, "") << args[0];
    EXPECT_EQ(result.err,
              "tavlorn-diff: attr: holds fewer bytes than its size says\n")
        << args[0];
  }
}

// The null device is an empty file: against it a file is created or
// emptied, and the diff does that to an empty FILE, and back with -R.
TEST_F(DiffInputs, NullDeviceIsAnEmptyFile) {
  const std::string null = nullDevice();
  writeFile(path("new.bin"), "hello");
  const std::string lines =
      "00000000h: 68 65 6C 6C 6F                                  hello\n";
  RunResult made = diff({null, "new.bin"});
  EXPECT_EQ(made.exitCode, 1) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(made.out, withLineEnds("# tavlorn-diff " + null +
                                   " new.bin\n-size 0\n+size 5\n+" + lines +
                                   "# 1 line changed: 0 bytes replaced, 5 "
                                   "added\n"));
  writeFile(path("empty.bin"), "");
  RunResult applied = patch({"empty.bin"}, made.out);
  EXPECT_EQ(applied.exitCode, 0) << applied.err;
  EXPECT_EQ(readFile(path("empty.bin")), "hello");
  RunResult undone = patch({"-R", "empty.bin"}, made.out);
  EXPECT_EQ(undone.exitCode, 0) << undone.err;
  EXPECT_EQ(readFile(path("empty.bin")), "");
  // A FILE that is not there has the size 0: the diff makes it.
  RunResult created = patch({"missing.bin"}, made.out);
  EXPECT_EQ(created.exitCode, 0) << created.err;
  EXPECT_EQ(readFile(path("missing.bin")), "hello");

  RunResult emptied = diff({"new.bin", null});
  EXPECT_EQ(emptied.exitCode, 1) << emptied.err;
  EXPECT_EQ(emptied.out, withLineEnds("# tavlorn-diff new.bin " + null +
                                      "\n-size 5\n+size 0\n-" + lines +
                                      "# 1 line changed: 0 bytes replaced, 5 "
                                      "removed\n"));
  writeFile(path("copy.bin"), "hello");
  RunResult cut = patch({"copy.bin"}, emptied.out);
  EXPECT_EQ(cut.exitCode, 0) << cut.err;
  EXPECT_EQ(readFile(path("copy.bin")), "");

  RunResult same = diff({null, null});
  EXPECT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(same.out, "");
  RunResult brief = diff({"-q", null, "empty.bin"});
  EXPECT_EQ(brief.exitCode, 0) << brief.err;
}

// A pipe is read whole, past the blocks it is copied in, and compared as a
// file; the diff turns its bytes into NEW's.
TEST_F(DiffInputs, PipeIsReadWhole) {
  if (underEmulator()) GTEST_SKIP() << "/dev/stdin is a POSIX name";
  std::string bytes;
  for (std::size_t i = 0; i < (3u << 20) / 2; ++i)
    bytes += static_cast<char>(i * 7 % 251);
  std::string changed = bytes;
  changed[changed.size() - 3] = 'x';
  writeFile(path("same.bin"), bytes);
  writeFile(path("new.bin"), changed + "tail");
  options_.stdinFromPipe = true;
  options_.stdinText = bytes;
  RunResult same = diff({"/dev/stdin", "same.bin"});
  EXPECT_EQ(same.exitCode, 0) << same.err;
  // Not compared as text: a failure would print megabytes.
  EXPECT_TRUE(same.out.empty()) << same.out.size() << " bytes";
  RunResult differ = diff({"/dev/stdin", "new.bin"});
  options_.stdinFromPipe = false;
  EXPECT_EQ(differ.exitCode, 1) << differ.err;
  EXPECT_EQ(differ.err, "");
  writeFile(path("copy.bin"), bytes);
  RunResult applied = patch({"copy.bin"}, differ.out);
  EXPECT_EQ(applied.exitCode, 0) << applied.err;
  EXPECT_TRUE(readFile(path("copy.bin")) == changed + "tail");
}

// "-" is standard input, on either side but not both; a file that says it
// is empty and holds bytes (as those of /proc do) is read to its end, never
// called identical unread.
TEST_F(DiffInputs, StandardInputAndFilesThatSayTheyAreEmpty) {
  writeFile(path("hello.txt"), "hello\n");
  writeFile(path("other.txt"), "hellO\n");
  RunResult byName = diff({"hello.txt", "other.txt"});
  ASSERT_EQ(byName.exitCode, 1);
  // Compared without the line ends' carriage returns of the Windows build.
  auto plain = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  const std::string named = plain(byName.out);
  options_.stdinFromPipe = true;
  options_.stdinText = "hello\n";
  for (bool first : {true, false}) {
    RunResult piped =
        first ? diff({"-", "other.txt"}) : diff({"other.txt", "-"});
    EXPECT_EQ(piped.exitCode, 1) << first << piped.err;
    const std::string header =
        first ? "# tavlorn-diff - other.txt\n" : "# tavlorn-diff other.txt -\n";
    std::string want = named.substr(named.find('\n') + 1);
    if (!first) {
      // The two lines swap their signs; the summary stays.
      std::size_t cut = want.find("\n+");
      std::size_t summary = want.find("\n#");
      want = "-" + want.substr(cut + 2, summary - cut - 1) + "+" +
             want.substr(1, cut) + want.substr(summary + 1);
    }
    EXPECT_EQ(plain(piped.out), header + want) << first;
  }
  RunResult same = diff({"-", "hello.txt"});
  EXPECT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(same.out, "");
  RunResult both = diff({"-", "-"});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_EQ(
      both.err,
      withLineEnds("tavlorn-diff: standard input can be OLD or NEW, not both\n"
                   "Try 'tavlorn-diff --help' for more information.\n"));
  options_.stdinFromPipe = false;

  if (underEmulator()) return;
  // Its own arguments, which /proc says are 0 bytes long.
  ASSERT_EQ(symlink("/proc/self/cmdline", path("args").c_str()), 0);
  RunResult proc = diff({"-q", "args", "empty.bin"});
  EXPECT_EQ(proc.exitCode, 1) << proc.err;
  EXPECT_EQ(proc.out, "Files args and empty.bin differ\n");
}

// A copy that cannot be made says where it was to go and why.
TEST_F(DiffInputs, ScratchFailureSaysWhy) {
  // Windows takes its temporary folder from elsewhere, and valgrind cannot
  // start without a TMPDIR of its own.
  if (underEmulator() || underWrapper())
    GTEST_SKIP() << "TMPDIR is the emulator's or the wrapper's too";
  writeFile(path("a.bin"), "A");
  options_.environment = {"TMPDIR=" + path("none")};
  RunResult result = diff({"a.bin", "/dev/null"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "tavlorn-diff: /dev/null: no scratch file in " +
                            path("none") + ": No such file or directory\n");
}

// A name is shown so that its line stays one line: as it is when nothing
// in it needs quoting, else in double quotes with C escapes.
class DiffNames : public Diff {};

TEST_F(DiffNames, HeaderAndBriefLineQuoteNames) {
  struct Row {
    const char* name;
    std::string file, shown;
    bool posixOnly;  // a name Windows does not allow
  };
  const Row rows[] = {
      {"Plain", "plain.bin", "plain.bin", false},
      {"Utf8", "\xC3\xA9t\xC3\xA9.bin", "\xC3\xA9t\xC3\xA9.bin", false},
      {"Blank", "a b.bin", "\"a b.bin\"", false},
      {"Utf8AndBlank", "\xC3\xA9 b", "\"\xC3\xA9 b\"", false},
      {"LineFeed", "a\nb", "\"a\\nb\"", true},
      {"CarriageReturn", "a\rb", "\"a\\rb\"", true},
      {"Tab", "a\tb", "\"a\\tb\"", true},
      {"Backslash", "a\\b", "\"a\\\\b\"", true},
      {"DoubleQuote", "a\"b", "\"a\\\"b\"", true},
      {"ControlByte",
       "a\x01"
       "b",
       "\"a\\x01b\"", true},
      {"Escape", "a\x1b[31m", "\"a\\x1B[31m\"", true},
      {"Delete", "a\x7f", "\"a\\x7F\"", true},
  };
  writeFile(path("new.bin"), "B");
  for (const Row& row : rows) {
    if (row.posixOnly && platformWord() == "Win32") continue;
    writeFile(path(row.file), "A");
    RunResult d = diff({row.file, "new.bin"});
    EXPECT_EQ(d.exitCode, 1) << row.name << ": " << d.err;
    EXPECT_EQ(d.out, withLineEnds("# tavlorn-diff " + row.shown +
                                  " new.bin\n"
                                  "-00000000h: 41" +
                                  std::string(46, ' ') +
                                  "A\n"
                                  "+00000000h: 42" +
                                  std::string(46, ' ') +
                                  "B\n"
                                  "# 1 line changed: 1 byte replaced\n"))
        << row.name;
    RunResult brief = diff({"-q", "new.bin", row.file});
    EXPECT_EQ(brief.out,
              withLineEnds("Files new.bin and " + row.shown + " differ\n"))
        << row.name;
    RunResult applied = patch({row.file}, d.out);
    EXPECT_EQ(applied.exitCode, 0) << row.name << ": " << applied.err;
    EXPECT_EQ(readFile(path(row.file)), "B") << row.name;
  }
}

// A name made to look like a dump line stays in the comment of the header:
// the diff does to OLD exactly what NEW holds, nothing more.
TEST_F(DiffNames, NameCannotSmuggleADumpLine) {
  if (platformWord() == "Win32")
    GTEST_SKIP() << "Windows names hold no line feed";
  const std::string crafted = "x\n+00000010h: 5A Z";
  writeFile(path("old.bin"), std::string(32, 'a'));
  writeFile(path(crafted), "b" + std::string(31, 'a'));
  RunResult d = diff({"old.bin", crafted});
  EXPECT_EQ(d.exitCode, 1) << d.err;
  EXPECT_EQ(d.out.substr(0, d.out.find('\n') + 1),
            "# tavlorn-diff old.bin \"x\\n+00000010h: 5A Z\"\n");
  RunResult applied = patch({"old.bin"}, d.out);
  EXPECT_EQ(applied.exitCode, 0) << applied.err;
  EXPECT_EQ(readFile(path("old.bin")), "b" + std::string(31, 'a'));
}

// The exact output of tavlorn-diff over a table of small pairs: where the
// context lines fall, and which bytes colour marks.
class DiffOutput : public FolderTest {};

// Ten lines of four bytes, "aaaa" to "jjjj", so that every line shows which
// one it is; `changed` lists the lines whose first byte becomes 'X'.
std::string tenLines(std::initializer_list<int> changed = {}) {
  std::string bytes;
  for (char c = 'a'; c <= 'j'; ++c) bytes += std::string(4, c);
  for (int line : changed) bytes[4 * line] = 'X';
  return bytes;
}

TEST_F(DiffOutput, ExactOutputTable) {
  struct Row {
    const char* name;
    std::string before, after;
    std::vector<std::string> flags;
    std::string out;  // before withLineEnds
    int exitCode;
  };
  const std::string header = "# tavlorn-diff old.bin new.bin\n";
  // A coloured line: red behind -, green behind +, plain again before the
  // line end.
  auto minus = [](const std::string& text) {
    return "\x1b[31m-" + text + "\x1b[0m\n";
  };
  auto plus = [](const std::string& text) {
    return "\x1b[32m+" + text + "\x1b[0m\n";
  };
  // One marked column: a pair or a character.
  auto mark = [](const std::string& text) {
    return "\x1b[7m" + text + "\x1b[27m";
  };
  const Row rows[] = {
      // Two changes three lines apart, -C2: the lines between are the
      // context of both and show once.
      {"GapBelowTwiceContext",
       tenLines(),
       tenLines({1, 5}),
       {"-w4", "-C2"},
       header +
           " 00000000h: 61 61 61 61 aaaa\n"
           "-00000004h: 62 62 62 62 bbbb\n"
           "+00000004h: 58 62 62 62 Xbbb\n"
           " 00000008h: 63 63 63 63 cccc\n"
           " 0000000Ch: 64 64 64 64 dddd\n"
           " 00000010h: 65 65 65 65 eeee\n"
           "-00000014h: 66 66 66 66 ffff\n"
           "+00000014h: 58 66 66 66 Xfff\n"
           " 00000018h: 67 67 67 67 gggg\n"
           " 0000001Ch: 68 68 68 68 hhhh\n" +
           "# 2 lines changed: 2 bytes replaced\n",
       1},
      // Four lines apart: the context after the first change meets the
      // context before the second, nothing lost between them.
      {"GapOfTwiceContext",
       tenLines(),
       tenLines({1, 6}),
       {"-w4", "-C2"},
       header +
           " 00000000h: 61 61 61 61 aaaa\n"
           "-00000004h: 62 62 62 62 bbbb\n"
           "+00000004h: 58 62 62 62 Xbbb\n"
           " 00000008h: 63 63 63 63 cccc\n"
           " 0000000Ch: 64 64 64 64 dddd\n"
           " 00000010h: 65 65 65 65 eeee\n"
           " 00000014h: 66 66 66 66 ffff\n"
           "-00000018h: 67 67 67 67 gggg\n"
           "+00000018h: 58 67 67 67 Xggg\n"
           " 0000001Ch: 68 68 68 68 hhhh\n"
           " 00000020h: 69 69 69 69 iiii\n" +
           "# 2 lines changed: 2 bytes replaced\n",
       1},
      // Five lines apart: the middle one (eeee) is nobody's context.
      {"GapAboveTwiceContext",
       tenLines(),
       tenLines({1, 7}),
       {"-w4", "-C2"},
       header +
           " 00000000h: 61 61 61 61 aaaa\n"
           "-00000004h: 62 62 62 62 bbbb\n"
           "+00000004h: 58 62 62 62 Xbbb\n"
           " 00000008h: 63 63 63 63 cccc\n"
           " 0000000Ch: 64 64 64 64 dddd\n"
           " 00000014h: 66 66 66 66 ffff\n"
           " 00000018h: 67 67 67 67 gggg\n"
           "-0000001Ch: 68 68 68 68 hhhh\n"
           "+0000001Ch: 58 68 68 68 Xhhh\n"
           " 00000020h: 69 69 69 69 iiii\n"
           " 00000024h: 6A 6A 6A 6A jjjj\n" +
           "# 2 lines changed: 2 bytes replaced\n",
       1},
      // Changed lines side by side have no context between them.
      {"AdjacentChanges",
       tenLines(),
       tenLines({3, 4}),
       {"-w4", "-C1"},
       header +
           " 00000008h: 63 63 63 63 cccc\n"
           "-0000000Ch: 64 64 64 64 dddd\n"
           "+0000000Ch: 58 64 64 64 Xddd\n"
           "-00000010h: 65 65 65 65 eeee\n"
           "+00000010h: 58 65 65 65 Xeee\n"
           " 00000014h: 66 66 66 66 ffff\n" +
           "# 2 lines changed: 2 bytes replaced\n",
       1},
      {"ChangeOnTheFirstLine",
       tenLines(),
       tenLines({0}),
       {"-w4", "-C2"},
       header +
           "-00000000h: 61 61 61 61 aaaa\n"
           "+00000000h: 58 61 61 61 Xaaa\n"
           " 00000004h: 62 62 62 62 bbbb\n"
           " 00000008h: 63 63 63 63 cccc\n" +
           "# 1 line changed: 1 byte replaced\n",
       1},
      // The last line is short in both files and padded.
      {"ChangeOnTheShortLastLine",
       tenLines().substr(0, 38),
       tenLines({9}).substr(0, 38),
       {"-w4", "-C2"},
       header +
           " 0000001Ch: 68 68 68 68 hhhh\n"
           " 00000020h: 69 69 69 69 iiii\n"
           "-00000024h: 6A 6A       jj\n"
           "+00000024h: 58 6A       Xj\n" +
           "# 1 line changed: 1 byte replaced\n",
       1},
      // More context than the file has on either side.
      {"ContextPastBothEnds",
       "aaaabbbbcccc",
       "aaaaXbbbcccc",
       {"-w4", "-C5"},
       header +
           " 00000000h: 61 61 61 61 aaaa\n"
           "-00000004h: 62 62 62 62 bbbb\n"
           "+00000004h: 58 62 62 62 Xbbb\n"
           " 00000008h: 63 63 63 63 cccc\n" +
           "# 1 line changed: 1 byte replaced\n",
       1},
      // The largest context the option takes.
      {"LargestContext",
       "aaaabbbbcccc",
       "Xaaabbbbccc!",
       {"-w4", "--context=1844674407370955161"},
       header +
           "-00000000h: 61 61 61 61 aaaa\n"
           "+00000000h: 58 61 61 61 Xaaa\n"
           " 00000004h: 62 62 62 62 bbbb\n"
           "-00000008h: 63 63 63 63 cccc\n"
           "+00000008h: 63 63 63 21 ccc!\n" +
           "# 2 lines changed: 2 bytes replaced\n",
       1},
      // A line only NEW has is a change: context before it, none after.
      {"GrowsByALine",
       "aaaabbbb",
       "aaaabbbbcc",
       {"-w4", "-C2"},
       header +
           "-size 8\n"
           "+size 10\n"
           " 00000000h: 61 61 61 61 aaaa\n"
           " 00000004h: 62 62 62 62 bbbb\n"
           "+00000008h: 63 63       cc\n" +
           "# 1 line changed: 0 bytes replaced, 2 added\n",
       1},
      // Every line from the end of the shorter file on differs.
      {"ShrinksMidLine",
       "aaaabbbbcccc",
       "aaaab",
       {"-w4", "-C2"},
       header +
           "-size 12\n"
           "+size 5\n"
           " 00000000h: 61 61 61 61 aaaa\n"
           "-00000004h: 62 62 62 62 bbbb\n"
           "+00000004h: 62          b\n"
           "-00000008h: 63 63 63 63 cccc\n" +
           "# 2 lines changed: 0 bytes replaced, 7 removed\n",
       1},
      {"SameWithContextAndColour",
       tenLines(),
       tenLines(),
       {"-w4", "-C3", "--color=always"},
       "",
       0},
      // Colour: context lines stay plain; only the changed bytes are marked,
      // each pair and character on its own.
      {"ColourLeavesContextPlain",
       "AAAABBBBCCCC",
       "AAAAbBBbCCCC",
       {"-w4", "-C1", "--color=always"},
       header + " 00000000h: 41 41 41 41 AAAA\n" +
           minus("00000004h: " + mark("42") + " 42 42 " + mark("42") + " " +
                 mark("B") + "BB" + mark("B")) +
           plus("00000004h: " + mark("62") + " 42 42 " + mark("62") + " " +
                mark("b") + "BB" + mark("b")) +
           " 00000008h: 43 43 43 43 CCCC\n" +
           "# 1 line changed: 2 bytes replaced\n",
       1},
      // The bytes past the shorter file's end are marked on the longer
      // side; the shorter side's line, the same as far as it goes, has no
      // mark. A line only one side has is marked whole.
      {"ColourMarksBytesOnlyOneSideHas",
       "AB",
       "ABCDEFG",
       {"-w4", "--color=always"},
       header + "-size 2\n+size 7\n" + minus("00000000h: 41 42       AB") +
           plus("00000000h: 41 42 " + mark("43") + " " + mark("44") + " AB" +
                mark("C") + mark("D")) +
           plus("00000004h: " + mark("45") + " " + mark("46") + " " +
                mark("47") + "    " + mark("E") + mark("F") + mark("G")) +
           "# 2 lines changed: 0 bytes replaced, 5 added\n",
       1},
      // The shorter side marks its own changed byte, the longer side that
      // one and its extra bytes.
      {"ColourMarksBothKinds",
       "AB",
       "AXCD",
       {"-w4", "--color=always"},
       header + "-size 2\n+size 4\n" +
           minus("00000000h: 41 " + mark("42") + "       A" + mark("B")) +
           plus("00000000h: 41 " + mark("58") + " " + mark("43") + " " +
                mark("44") + " A" + mark("X") + mark("C") + mark("D")) +
           "# 1 line changed: 1 byte replaced, 2 added\n",
       1},
      // Standard output is a pipe here: auto means no colour.
      {"ColourAutoIntoAPipe",
       "AAAABBBBCCCC",
       "AAAAbBBBCCCC",
       {"-w4", "-C1", "--color=auto"},
       header +
           " 00000000h: 41 41 41 41 AAAA\n"
           "-00000004h: 42 42 42 42 BBBB\n"
           "+00000004h: 62 42 42 42 bBBB\n"
           " 00000008h: 43 43 43 43 CCCC\n" +
           "# 1 line changed: 1 byte replaced\n",
       1},
  };
  for (const Row& row : rows) {
    writeFile(path("old.bin"), row.before);
    writeFile(path("new.bin"), row.after);
    std::vector<std::string> args = row.flags;
    args.push_back("old.bin");
    args.push_back("new.bin");
    RunResult result = diff(args);
    EXPECT_EQ(result.out, withLineEnds(row.out)) << row.name;
    EXPECT_EQ(result.err, "") << row.name;
    EXPECT_EQ(result.exitCode, row.exitCode) << row.name;
  }
}

// auto is not never: on a terminal it colours, context lines still plain.
TEST_F(DiffOutput, ColourAutoOnATerminal) {
  if (underEmulator()) GTEST_SKIP() << "a Unix terminal is no Windows console";
  writeFile(path("old.bin"), "AAAABBBB");
  writeFile(path("new.bin"), "AAAAbBBB");
  options_.stdoutMode = StdoutMode::terminal;
  RunResult result = diff({"-w4", "-C1", "--color=auto", "old.bin", "new.bin"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            "# tavlorn-diff old.bin new.bin\n"
            " 00000000h: 41 41 41 41 AAAA\n"
            "\x1b[31m-00000004h: \x1b[7m42\x1b[27m 42 42 42 "
            "\x1b[7mB\x1b[27mBBB\x1b[0m\n"
            "\x1b[32m+00000004h: \x1b[7m62\x1b[27m 42 42 42 "
            "\x1b[7mb\x1b[27mBBB\x1b[0m\n"
            "# 1 line changed: 1 byte replaced\n");
}

// One offset width for the whole diff, measured on the end of the larger
// file as a dump measures it: a change at 0x10 shows 9 digits once a file
// reaches 4 GiB, as do its context lines and those near the end.
TEST_F(DiffOutput, OneOffsetWidthPastFourGib) {
  // Both files are read whole, 8 GiB of it; through an emulator or valgrind
  // that takes many minutes.
  if (underEmulator() || underWrapper())
    GTEST_SKIP() << "too slow through an emulator or a wrapper";
  const off_t fourGib = off_t(1) << 32;
  struct Row {
    const char* name;
    off_t oldSize, newSize;
    const char* out;  // before withLineEnds
  };
  const Row rows[] = {
      {"PastFourGib", fourGib + 8, fourGib + 16,
       "# tavlorn-diff a.big b.big\n"
       "-size 4294967304\n"
       "+size 4294967312\n"
       " 000000000h: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 ................\n"
       "-000000010h: 78 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 x...............\n"
       "+000000010h: 79 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 y...............\n"
       " 000000020h: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 ................\n"
       " 0FFFFFFF0h: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 ................\n"
       "-100000000h: 00 00 00 00 00 00 00 00                "
       "         ........\n"
       "+100000000h: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 ................\n"
       "# 2 lines changed: 1 byte replaced, 8 added\n"},
      // The last line starts at 0FFFFFFF0h, 8 digits' worth, but NEW ends
      // at 100000000h.
      {"EndsAtFourGib", fourGib - 8, fourGib,
       "# tavlorn-diff a.big b.big\n"
       "-size 4294967288\n"
       "+size 4294967296\n"
       " 000000000h: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 ................\n"
       "-000000010h: 78 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 x...............\n"
       "+000000010h: 79 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 y...............\n"
       " 000000020h: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 ................\n"
       " 0FFFFFFE0h: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 ................\n"
       "-0FFFFFFF0h: 00 00 00 00 00 00 00 00                "
       "         ........\n"
       "+0FFFFFFF0h: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 ................\n"
       "# 2 lines changed: 1 byte replaced, 8 added\n"},
  };
  for (const Row& row : rows) {
    std::string a = makeSparse("a.big", row.oldSize, 0x10, "x");
    std::string b = makeSparse("b.big", row.newSize, 0x10, "y");
    RunResult d = diff({"-C1", a, b});
    EXPECT_EQ(d.out, withLineEnds(row.out)) << row.name;
    EXPECT_EQ(d.err, "") << row.name;
    EXPECT_EQ(d.exitCode, 1) << row.name;
    // tavlorn-patch takes the offsets with their leading zero, context
    // lines included.
    options_.stdinPath = "diff.txt";
    writeFile(path("diff.txt"), d.out);
    RunResult applied = patch({a});
    options_.stdinPath.clear();
    EXPECT_EQ(applied.exitCode, 0) << row.name << applied.err;
    struct stat info;
    ASSERT_EQ(stat(path(a).c_str(), &info), 0) << row.name;
    EXPECT_EQ(info.st_size, row.newSize) << row.name;
    std::ifstream patched(path(a), std::ios::binary);
    patched.seekg(0x10);
    EXPECT_EQ(patched.get(), 'y') << row.name;
  }
}

}  // namespace
}  // namespace tavlorn_test
