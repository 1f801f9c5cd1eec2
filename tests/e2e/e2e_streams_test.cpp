// End-to-end runs with unusual standard streams and pipes: closed or full
// standard error, closed standard input, a FIFO as the input, a reader that
// goes away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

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

  options_.stderrMode = StderrMode::closed;
  RunResult refused = runTool({"-nl", "-oout.txt", "-s15", "ex.bin"}, options_);
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_EQ(readFile(dir_ + "/out.txt"), "");
}

// A FIFO cannot seek and has no size: it dumps as an empty file, and the
// open does not wait for a writer that never comes.
TEST_F(Streams, FifoWithoutWriterIsAnEmptyDump) {
  if (underLauncher()) GTEST_SKIP() << "FIFOs are a POSIX file type";
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0644), 0);
  options_.timeoutSeconds = 10;
  RunResult result = runTool({"-nl", "fifo"}, options_);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.out, "00000000h: \n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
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
