// End-to-end runs under faults and at the edges of the input: failed and
// closed outputs, files past 4 GiB, long paths, links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"

namespace tavlorn_test {
namespace {

using Faults = FolderTest;

TEST_F(Faults, FullDiskOnStdoutIsReported) {
  options_.stdoutMode = StdoutMode::toFile;
  options_.stdoutPath = "/dev/full";
  RunResult result = runTool({"-nl", "ex.bin"}, options_);
  EXPECT_EQ(result.err, withLineEnds("Error: Writing output failed\n"));
  EXPECT_EQ(result.exitCode, 5);
}

TEST_F(Faults, FullDiskBehindOutputFileIsReported) {
  if (underEmulator()) GTEST_SKIP() << "/dev/full is no file name there";
  RunResult result = runTool({"-nl", "-o/dev/full", "ex.bin"}, options_);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, withLineEnds("Error: Writing output failed\n"));
  EXPECT_EQ(result.exitCode, 5);
}

TEST_F(Faults, StdoutClosedAtStartNeitherLosesInputNorClaimsSuccess) {
  options_.stdoutMode = StdoutMode::closed;
  RunResult result = runTool({"-nl", "ex.bin"}, options_);
  EXPECT_EQ(result.err, withLineEnds("Error: Writing output failed\n"));
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_EQ(readFile(dir_ + "/ex.bin"), exampleBytes());
}

// Offsets past FFFFFFFF print with their own digits; the default width of 8
// widens to the nine digits the range needs.
TEST_F(Faults, DumpsAcrossTheFourGibLine) {
  const off_t fourGib = off_t(1) << 32;
  std::string big =
      makeSparse("huge.bin", 5 * (off_t(1) << 30), fourGib, "ABCD");
  RunResult result = runTool({"-nl", "-sFFFFFFF0", "-l40", big}, options_);
  const std::string zeros =
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ................\n";
  EXPECT_EQ(result.out,
            withLineEnds("0FFFFFFF0h: " + zeros +
                         "100000000h: 41 42 43 44 00 00 00 00 00 00 00 00 00 "
                         "00 00 00 ABCD............\n"
                         "100000010h: " +
                         zeros + "100000020h: " + zeros));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
}

// Every option reaches every byte: offsets and lengths are 64-bit values,
// hexadecimal and decimal alike, around 2 GiB, 4 GiB and 64 GiB.
TEST_F(Faults, OptionsReachPastFourGib) {
  const off_t g2 = off_t(1) << 31, g4 = off_t(1) << 32, g64 = off_t(1) << 36;
  std::string big = makeSparse("huge.bin", g64 + 32, g2, "A31!");
  int fd = open(path(big).c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pwrite(fd, "B32!", 4, g4), 4);
  EXPECT_EQ(pwrite(fd, "C36!", 4, g64), 4);
  close(fd);
  const std::string rest = " 00 00 00 00 00 00 00 00 00 00 00 00 ";
  const std::string a = "41 33 31 21" + rest + "A31!............\n";
  const std::string b = "42 33 32 21" + rest + "B32!............\n";
  const std::string c = "43 33 36 21" + rest + "C36!............\n";
  const std::string zeros =
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ................\n";
  struct Row {
    std::vector<std::string> args;
    std::string out;
  };
  const Row rows[] = {
      {{"-s80000000", "-l10"}, "80000000h: " + a},
      {{"-S2147483648", "-L16"}, "80000000h: " + a},
      {{"-s100000000", "-l10"}, "100000000h: " + b},
      {{"-S4294967296", "-L16"}, "100000000h: " + b},
      {{"-s1000000000", "-l10"}, "1000000000h: " + c},
      {{"-S68719476736", "-L16"}, "1000000000h: " + c},
      // A length past 4 GiB runs to the end, not to its low 32 bits.
      {{"-s1000000000", "-L4294967312"},
       "1000000000h: " + c + "1000000010h: " + zeros},
      // Across the 4 GiB line, the offsets widen by a digit.
      {{"-sFFFFFFF0", "-l20"}, "0FFFFFFF0h: " + zeros + "100000000h: " + b},
      // Past the end of the file.
      {{"-S68719476800"}, ""},
  };
  for (const Row& r : rows) {
    std::vector<std::string> args = {"-nl"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    args.push_back(big);
    RunResult result = runTool(args, options_);
    EXPECT_EQ(result.out, withLineEnds(r.out)) << r.args[0];
    EXPECT_EQ(result.err,
              r.out.empty()
                  ? withLineEnds("Error: Start offset beyond end of file\n")
                  : "")
        << r.args[0];
    EXPECT_EQ(result.exitCode, r.out.empty() ? 3 : 0) << r.args[0];
  }
}

// The width in the message is written whole, however many digits it has.
TEST_F(Faults, GivenOffsetWidthTooSmallPastOneTib) {
  std::string big = makeSparse("huge.bin", (off_t(1) << 40) + 16, 0, "A");
  RunResult result = runTool({"-nl", "-O10", "-sFFFFFFF0", big}, options_);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            withLineEnds("Error: Offset width (-O10) is to small\n"));
  EXPECT_EQ(result.exitCode, 3);
}

TEST_F(Faults, GivenOffsetWidthTooSmallPastFourGib) {
  const off_t fourGib = off_t(1) << 32;
  std::string big =
      makeSparse("huge.bin", 5 * (off_t(1) << 30), fourGib, "ABCD");
  RunResult result =
      runTool({"-nl", "-O8", "-sFFFFFFF0", "-l40", big}, options_);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            withLineEnds("Error: Offset width (-O8) is to small\n"));
  EXPECT_EQ(result.exitCode, 3);
}

TEST_F(Faults, LongPathsAreStoredWhole) {
  if (underEmulator())
    GTEST_SKIP() << "paths there are limited to 260 characters";
  std::string path;
  while (path.size() < 3990) path += "sub/../";
  RunResult found = runTool({"-nl", "-l10", path + "ex.bin"}, options_);
  EXPECT_EQ(found.out.substr(0, 11), "00000000h: ");
  EXPECT_EQ(found.exitCode, 0);

  RunResult missing = runTool({"-nl", path + "nope.bin"}, options_);
  EXPECT_EQ(missing.err,
            withLineEnds("Error opening file: " + path + "nope.bin\n"));
  EXPECT_EQ(missing.exitCode, 4);
}

TEST_F(Faults, OutputFileNamingTheInputThroughLinks) {
  ASSERT_EQ(link((dir_ + "/ex.bin").c_str(), (dir_ + "/hard.bin").c_str()), 0);
  ASSERT_EQ(symlink("ex.bin", (dir_ + "/soft.bin").c_str()), 0);
  for (const char* name : {"hard.bin", "soft.bin"}) {
    RunResult result =
        runTool({"-nl", std::string("-o") + name, "ex.bin"}, options_);
    EXPECT_EQ(result.err, withLineEnds(std::string("Error: Outfile ") + name +
                                       " is the input file\n"));
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_EQ(readFile(dir_ + "/ex.bin"), exampleBytes());
  }
}

// Another process holding the input open for writing does not keep the
// dump from reading it.
TEST_F(Faults, InputHeldOpenByAnotherWriter) {
  int fd = open((dir_ + "/ex.bin").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  RunResult result = runTool({"-nl", "-L10", "ex.bin"}, options_);
  close(fd);
  EXPECT_EQ(
      result.out,
      withLineEnds("00000000h: 44 61 74 61 20 62 6C 6B 09 6C Data blk.l\n"));
  EXPECT_EQ(result.exitCode, 0);
}

// Each dump line reaches standard output in exactly one write, and the input
// is read in large blocks, not once per line.
TEST_F(Faults, OneWritePerLineAndLargeReads) {
  if (underEmulator()) GTEST_SKIP() << "the tool runs under an emulator";
  if (system("command -v strace >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace is not installed here";
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 13);
  writeFile(dir_ + "/k.bin", bytes);
  RunResult result = runTool({"-nl", "k.bin"}, options_);
  ASSERT_EQ(result.exitCode, 0);
  std::string trace = dir_ + "/trace.txt";
  // The path goes relative: one that starts with "/" would be an option.
  // A sanitized build's leak check cannot run under a tracer. The tool
  // through the wrapper, if there is one, so that it checks the tool and not
  // strace; valgrind neither writes to standard output nor reads k.bin.
  std::string tool;
  for (const std::string& word : wrappedTool(toolPath())) tool += word + " ";
  std::string command = "cd " + dir_ +
                        " && ASAN_OPTIONS=detect_leaks=0 strace "
                        "-e trace=openat,read,write -o " +
                        trace + " " + tool + "-nl k.bin >/dev/null";
  ASSERT_EQ(system(command.c_str()), 0);
  std::string log = readFile(trace);
  std::string inputRead;  // "read(N," for the input's descriptor
  std::size_t writes = 0, inputReads = 0, smallInputReads = 0;
  std::size_t begin = 0;
  for (std::size_t end; (end = log.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    std::string line = log.substr(begin, end - begin);
    if (line.find("\"k.bin\"") != std::string::npos)
      inputRead = "read(" + line.substr(line.rfind("= ") + 2) + ",";
    if (line.rfind("write(1,", 0) == 0) ++writes;
    if (!inputRead.empty() && line.rfind(inputRead, 0) == 0) {
      ++inputReads;
      if (line.find(", 65536)") == std::string::npos) ++smallInputReads;
    }
  }
  EXPECT_EQ(writes, 63u);  // 62 full lines and the final partial one
  EXPECT_GE(inputReads, 1u);
  EXPECT_EQ(smallInputReads, 0u);
}

// Every byte that can follow the prefix, as an option of its own.
TEST_F(Faults, EverySingleByteOptionLetter) {
  // Through a launcher the arguments are kept to printable ASCII.
  int first = underEmulator() ? 0x21 : 1, last = underEmulator() ? 0x7E : 255;
  for (int c = first; c <= last; ++c) {
    std::string arg = std::string("-") + static_cast<char>(c);
    RunResult result = runTool({"-nl", arg, "ex.bin"}, options_);
    std::string letter(1, static_cast<char>(c));
    int code = 3;
    std::string err = "Error: Bad option " + arg + "\n";
    if (std::strchr("sSlL", c)) {
      err = "Error: Invalid value for -" + letter + " ";
    } else if (std::strchr("wOrvh?", c)) {
      code = 0;
      err = "";
    } else if (c == 'o') {
      code = 5;
      err = "Error: Creating Outfile \n";
    }
    EXPECT_EQ(result.exitCode, code) << "letter " << c;
    EXPECT_EQ(result.err, withLineEnds(err)) << "letter " << c;
  }
}

TEST_F(Faults, ValuesAndPathsHoldingHighBytes) {
  if (underEmulator()) GTEST_SKIP() << "arguments there are kept to ASCII";
  RunResult replaced = runTool({"-nl", "-r\xE9", "-L10", "ex.bin"}, options_);
  EXPECT_EQ(replaced.out,
            withLineEnds("00000000h: 44 61 74 61 20 62 6C 6B 09 6C "
                         "Data blk\xE9l\n"));

  RunResult badValue = runTool({"-nl", "-s\xFF\x80", "ex.bin"}, options_);
  EXPECT_EQ(badValue.err, "Error: Invalid value for -s \xFF\x80");
  EXPECT_EQ(badValue.exitCode, 3);

  RunResult badOption = runTool({"-nl", "-\xC3\xA9", "ex.bin"}, options_);
  EXPECT_EQ(badOption.err, withLineEnds("Error: Bad option -\xC3\xA9\n"));

  writeFile(dir_ + "/\xE9\xFF.bin", "AB");
  RunResult named = runTool({"-nl", "-o\xE9.txt", "\xE9\xFF.bin"}, options_);
  EXPECT_EQ(named.exitCode, 0);
  EXPECT_EQ(readFile(dir_ + "/\xE9.txt"),
            withLineEnds("00000000h: 41 42 AB\n"));
}

// A file name outside every legacy code page: on Windows the program's
// manifest makes UTF-8 its code page, so the name arrives and opens whole.
TEST_F(Faults, FileNamesInUtf8) {
  const std::string name = "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.bin";  // файл
  writeFile(dir_ + "/" + name, "AB");
  RunResult found = runTool({"-nl", name}, options_);
  EXPECT_EQ(found.out, withLineEnds("00000000h: 41 42 AB\n"));
  EXPECT_EQ(found.exitCode, 0);

  const std::string missing = "\xE2\x82\xAC\xE6\x97\xA5.bin";  // €日
  RunResult absent = runTool({"-nl", missing}, options_);
  EXPECT_EQ(absent.err, withLineEnds("Error opening file: " + missing + "\n"));
  EXPECT_EQ(absent.exitCode, 4);
}

TEST_F(Faults, TenThousandArguments) {
  if (underEmulator())
    GTEST_SKIP() << "a command line there holds at most 32767 characters";
  std::vector<std::string> args = {"-nl"};
  for (int i = 0; i < 9998; ++i) args.push_back(i % 2 ? "-w8" : "-nc");
  args.push_back("ten.bin");
  RunResult dumped = runTool(args, options_);
  EXPECT_EQ(dumped.out, withLineEnds("00000000h: 30 31 32 33 34 35 36 37 \n"
                                     "00000008h: 38 39                   \n"));
  EXPECT_EQ(dumped.exitCode, 0);

  std::vector<std::string> paths = {"-nl"};
  std::string listed;
  for (int i = 0; i < 9999; ++i) {
    paths.push_back("p" + std::to_string(i));
    listed += paths.back() + " ";
  }
  RunResult tooMany = runTool(paths, options_);
  EXPECT_EQ(tooMany.err,
            withLineEnds("Error: Too many parameters: " + listed + "\n"));
  EXPECT_EQ(tooMany.exitCode, 3);
}

// The largest argument the kernel passes to a program (128 KiB with its
// terminator); larger ones are covered in-process by the option tests.
TEST_F(Faults, LargestArgument) {
  if (underEmulator())
    GTEST_SKIP() << "a command line there holds at most 32767 characters";
  std::string digits(128 * 1024 - 3, 'F');
  RunResult start = runTool({"-nl", "-s" + digits, "ex.bin"}, options_);
  EXPECT_EQ(start.err,
            withLineEnds("Error: Start offset beyond end of file\n"));
  EXPECT_EQ(start.exitCode, 3);

  std::string path(128 * 1024 - 1, 'p');
  RunResult open = runTool({"-nl", path}, options_);
  EXPECT_EQ(open.err, withLineEnds("Error opening file: " + path + "\n"));
  EXPECT_EQ(open.exitCode, 4);
}

TEST_F(Faults, OutputFileInReadOnlyFolder) {
  if (underEmulator())
    GTEST_SKIP() << "the emulator keeps its own access rights";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/ro").c_str(), 0555), 0);
  options_.unprivileged = true;
  RunResult result = runTool({"-nl", "-oro/x.txt", "ex.bin"}, options_);
  EXPECT_EQ(result.err, withLineEnds("Error: Creating Outfile ro/x.txt\n"));
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_FALSE(fileExists(dir_ + "/ro/x.txt"));
}

// A new output file gets the mode the user's umask leaves of 0666, as every
// tool's output does.
TEST_F(Faults, OutputFileModeFollowsTheUmask) {
  if (underEmulator()) GTEST_SKIP() << "Windows files have no mode bits";
  for (mode_t mask : {mode_t(022), mode_t(0), mode_t(077)}) {
    std::string name = "mode" + std::to_string(mask) + ".txt";
    mode_t old = umask(mask);
    RunResult result = runTool({"-nl", "-o" + name, "ex.bin"}, options_);
    umask(old);
    EXPECT_EQ(result.exitCode, 0);
    struct stat info;
    ASSERT_EQ(stat((dir_ + "/" + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << mask;
  }
}

// A write that is lost only shows when the file is closed: the run must not
// claim success.
TEST_F(Faults, FailedCloseOfTheOutputFileIsReported) {
#ifdef TAVLORN_CLOSE_FAILS_SHIM
  if (underEmulator()) GTEST_SKIP() << "the shim works on Linux programs only";
  options_.environment = {std::string("LD_PRELOAD=") +
                          TAVLORN_CLOSE_FAILS_SHIM};
  RunResult result = runTool({"-nl", "-oclose-fails.txt", "ex.bin"}, options_);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: Writing output failed\n");
  EXPECT_EQ(result.exitCode, 5);
  // The same run into another file closes cleanly: the shim fails only one.
  RunResult clean = runTool({"-nl", "-oother.txt", "ex.bin"}, options_);
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.exitCode, 0);
#else
  GTEST_SKIP() << "needs the Linux close shim";
#endif
}

// A file whose reported size is larger than what it holds, as sysfs
// attributes are: the dump shows what was read, then says the read failed.
TEST_F(Faults, FileShorterThanItsSizeIsAReadError) {
  const char* attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat info;
  if (underEmulator() || stat(attribute, &info) != 0 || info.st_size <= 64)
    GTEST_SKIP() << "needs a sysfs attribute larger than its content";
  std::string content = readFile(attribute);
  ASSERT_GT(content.size(), 16u);
  ASSERT_LT(content.size(), 64u);
  ASSERT_EQ(symlink(attribute, (dir_ + "/attr").c_str()), 0);
  RunResult result = runTool({"-nl", "-nc", "attr"}, options_);
  EXPECT_EQ(result.err, "Error reading file: attr\n");
  EXPECT_EQ(result.exitCode, 4);
  // Whole lines of what was there; the cut line keeps its column.
  std::string expected;
  for (std::size_t at = 0; at < content.size(); at += 16) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "%08Xh: ", static_cast<unsigned>(at));
    expected += offset;
    for (std::size_t i = at; i < at + 16; ++i) {
      char pair[8] = "   ";
      if (i < content.size())
        std::snprintf(pair, sizeof pair, "%02X ",
                      static_cast<unsigned char>(content[i]));
      expected += pair;
    }
    expected += "\n";
  }
  EXPECT_EQ(result.out, expected);
}

TEST_F(Faults, UnreadableInput) {
  if (underEmulator())
    GTEST_SKIP() << "the emulator keeps its own access rights";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir_ + "/ex.bin").c_str(), 0200), 0);
  options_.unprivileged = true;
  RunResult result = runTool({"-nl", "ex.bin"}, options_);
  EXPECT_EQ(result.err, withLineEnds("Error opening file: ex.bin\n"));
  EXPECT_EQ(result.exitCode, 4);
}

}  // namespace
}  // namespace tavlorn_test
