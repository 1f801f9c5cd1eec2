// End-to-end runs with unusual standard streams and pipes: closed or full
// standard error, closed standard input, a FIFO as the input, a reader that
// goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"

namespace tavlorn_test {
namespace {

using Streams = FolderTest;

const std::string exampleDump = exampleBytesDump();

// With standard error closed, no file the run opens may take its number: a
// message or the banner would land in the output file.
TEST_F(Streams, ClosedStderrDropsMessagesAndKeepsTheExitCode) {
  if (underWrapper()) GTEST_SKIP() << "the wrapper needs a standard error";
  options_.stderrMode = StderrMode::closed;
  RunResult dumped = runTool({"-oout.txt", "ex.bin"}, options_);
  EXPECT_EQ(dumped.exitCode, 0);
  EXPECT_EQ(readFile(dir_ + "/out.txt"), withLineEnds(exampleDump));

  RunResult refused = runTool({"-nl", "-oout.txt", "-s15", "ex.bin"}, options_);
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_EQ(readFile(dir_ + "/out.txt"), "");
}

// A message that cannot be written is dropped; the run ends as it would
// have.
TEST_F(Streams, FullStderrKeepsTheExitCode) {
  options_.stderrMode = StderrMode::toFile;
  options_.stderrPath = "/dev/full";
  RunResult dumped = runTool({"ex.bin"}, options_);
  EXPECT_EQ(dumped.out, withLineEnds(exampleDump));
  EXPECT_EQ(dumped.exitCode, 0);

  RunResult refused = runTool({"-nl", "-s15", "ex.bin"}, options_);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.exitCode, 3);
}

TEST_F(Streams, ClosedStdinIsNeverMissed) {
  options_.stdinClosed = true;
  RunResult dumped = runTool({"-nl", "-oout.txt", "ex.bin"}, options_);
  EXPECT_EQ(dumped.err, "");
  EXPECT_EQ(dumped.exitCode, 0);
  EXPECT_EQ(readFile(dir_ + "/out.txt"), withLineEnds(exampleDump));

  // Valgrind does not start without a standard error.
  if (underWrapper()) return;
  options_.stderrMode = StderrMode::closed;
  RunResult refused = runTool({"-nl", "-oout.txt", "-s15", "ex.bin"}, options_);
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_EQ(readFile(dir_ + "/out.txt"), "");
}

// A FIFO cannot seek and has no size: it dumps as an empty file, and the
// open does not wait for a writer that never comes.
TEST_F(Streams, FifoWithoutWriterIsAnEmptyDump) {
  if (underEmulator()) GTEST_SKIP() << "FIFOs are a POSIX file type";
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0644), 0);
  options_.timeoutSeconds = 10;
  RunResult result = runTool({"-nl", "fifo"}, options_);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.out, "00000000h: \n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
}

// Inputs that cannot tell their size are read to their end, and dump as a
// file of the same bytes does: a pipe, a FIFO with a writer, a file of /proc
// that reports 0 bytes, a character device with a length.
TEST_F(Streams, InputsOfUnknownSizeDumpAsFilesOfTheirBytes) {
  if (underEmulator()) GTEST_SKIP() << "FIFOs and /proc are POSIX's";
  const std::string bytes = byteRun(0, 256) + exampleBytes();
  writeFile(path("same.bin"), bytes);
  // Standard input, a pipe, under a name that does not start like an option.
  ASSERT_EQ(symlink("/proc/self/fd/0", path("in").c_str()), 0);
  const std::vector<std::string> rows[] = {
      {},
      {"-s10"},
      {"-s12F", "-l7"},
      {"-w7", "-s3"},
      {"-l130", "-w100"},
      {"-S5", "-L5"},
      {"-nc", "-O12"},
      {"-s200", "-O", "-l12"},
      {"-s114"},
  };
  for (const std::vector<std::string>& options : rows) {
    std::vector<std::string> fromFile = {"-nl"}, fromPipe = {"-nl"};
    fromFile.insert(fromFile.end(), options.begin(), options.end());
    fromPipe.insert(fromPipe.end(), options.begin(), options.end());
    fromFile.push_back("same.bin");
    fromPipe.push_back("in");
    RunResult want = runTool(fromFile, options_);
    RunOptions piped = options_;
    piped.stdinFromPipe = true;
    piped.stdinText = bytes;
    RunResult got = runTool(fromPipe, piped);
    const std::string label = options.empty() ? "" : options[0];
    EXPECT_EQ(got.out, want.out) << label;
    EXPECT_EQ(got.err, want.err) << label;
    EXPECT_EQ(got.exitCode, want.exitCode) << label;
  }

  // A FIFO whose writer stays: the length ends the reading.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
  int writer = open(path("fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  options_.timeoutSeconds = 10;
  RunResult fifo = runTool({"-nl", "-l114", "fifo"}, options_);
  close(writer);
  EXPECT_FALSE(fifo.timedOut);
  EXPECT_EQ(fifo.out, runTool({"-nl", "same.bin"}, options_).out);
  EXPECT_EQ(fifo.exitCode, 0);

  // /proc/self/cmdline reports 0 bytes: the run's own arguments, each
  // ended by a NUL. Through a wrapper, the wrapper's own are there
  // (valgrind's command line, the program's after it).
  ASSERT_EQ(symlink("/proc/self/cmdline", path("args").c_str()), 0);
  if (!underWrapper()) {
    RunResult proc = runTool({"-nl", "-w8", "args"}, options_);
    std::string args = toolPath() + std::string("\0-nl\0-w8\0args\0", 14);
    writeFile(path("args.bin"), args);
    RunResult regular = runTool({"-nl", "-w8", "args.bin"}, options_);
    EXPECT_EQ(proc.out, regular.out);
    EXPECT_EQ(proc.exitCode, 0);
  }

  // A device that never ends stops at the length.
  writeFile(path("zeros.bin"), std::string(0x30, '\0'));
  ASSERT_EQ(symlink("/dev/zero", path("zero").c_str()), 0);
  RunResult device = runTool({"-nl", "-s8", "-l28", "zero"}, options_);
  EXPECT_EQ(device.out,
            runTool({"-nl", "-s8", "-l28", "zeros.bin"}, options_).out);
  EXPECT_EQ(device.exitCode, 0);

  // A start past what the input holds is refused as for a file.
  RunResult beyond = runTool({"-nl", "-s10000", "args"}, options_);
  EXPECT_EQ(beyond.err, "Error: Start offset beyond end of file\n");
  EXPECT_EQ(beyond.exitCode, 3);
}

// Once the reader has gone, reading stops too: going on through a 1 TiB
// file would take far longer than the time allowed.
TEST_F(Streams, ReaderClosingThePipeEndsTheRunQuietly) {
  std::string big = makeSparse("big.bin", off_t(1) << 40, 0, exampleBytes());
  options_.stdoutMode = StdoutMode::closeEarly;
  options_.closeAfter = 1;
  options_.timeoutSeconds = 30;
  RunResult result = runTool({"-nl", big}, options_);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out.substr(0, 1), "0");
}

}  // namespace
}  // namespace tavlorn_test
