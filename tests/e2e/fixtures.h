// Input files shared by the end-to-end tests, made fresh in each test's
// folder, and the fixture that makes them.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sample_bytes.h"

namespace tavlorn_test {

// Writes these files into dir:
//   ex.bin     exampleBytes
//   all.bin    the 256 byte values 00 to FF in order
//   ten.bin    "0123456789"
//   edge.bin   1F 20 7F 80 FF 0A
//   empty.bin  nothing
//   long.txt   1,000 x and a line feed, longer than any dump of ex.bin
//   sub/       an empty folder
void makeFixtures(const std::string& dir);

// A fresh folder with the fixtures, where the tool runs.
// strace's path, or null where it is not installed.
const char* strace();

// The options of a run of the tool under strace (the tracer as the program,
// the tool's path the first argument). A leak check cannot run under a
// tracer: a sanitized build is told not to try.
RunOptions traced(const RunOptions& options, const char* tracer);

// Bytes that differ from line to line, so that a mix shows.
std::string patterned(std::size_t size, unsigned seed);

// A count as a diff's summary writes it: 6,733.
std::string grouped(unsigned long long count);

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A sparse file of `size` bytes with `text` written at `at`; returns its
  // name, relative to the folder.
  std::string makeSparse(const char* name, off_t size, off_t at,
                         const std::string& text);

  // A name in the folder as a path from anywhere.
  std::string path(const std::string& name) const;

  // The programs, run in the folder with options_.
  RunResult tavlorn(const std::vector<std::string>& args) const;
  RunResult patch(const std::vector<std::string>& args) const;
  RunResult diff(const std::vector<std::string>& args) const;
  RunResult find(const std::vector<std::string>& args) const;

  // Dumps `input` with tavlorn -nl and the options `args` into the file
  // `dump`; fails the test when tavlorn does.
  void dumpWith(std::vector<std::string> args, const std::string& input,
                const std::string& dump) const;

  // Sets a file's modification time to a fixed day in the past
  // (agedTime), so that a write to it shows.
  static constexpr long agedTime = 1000000000;
  void ageFile(const std::string& name) const;
  // The modification time in seconds, or -1 when the file is missing.
  long modified(const std::string& name) const;

  std::string dir_;
  RunOptions options_;
};

}  // namespace tavlorn_test
