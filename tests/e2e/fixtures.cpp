/*
 * Gives each FolderTest a temporary folder of fixture files: SetUp makes it and points options_ at
 * it, and TearDown removes the whole tree. The methods that run a program pass options_, or a copy
 * with another program, to runTool, so a change a test makes to options_ reaches them all. File
 * helpers join names to dir_.
 */
#include "e2e/fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_files.h"

namespace tavlorn_test {

void makeFixtures(const std::string& dir) {
  writeFile(dir + "/ex.bin", exampleBytes());
  writeFile(dir + "/all.bin", byteRun(0, 256));
  writeFile(dir + "/ten.bin", "0123456789");
  writeFile(dir + "/edge.bin", "\x1F\x20\x7F\x80\xFF\x0A");
  writeFile(dir + "/empty.bin", "");
  writeFile(dir + "/long.txt", std::string(1000, 'x') + "\n");
  mkdir((dir + "/sub").c_str(), 0755);
}

const char* strace() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"})
    if (access(path, X_OK) == 0) return path;
  return nullptr;
}

RunOptions traced(const RunOptions& options, const char* tracer) {
  RunOptions run = options;
  run.program = tracer;
  run.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  return run;
}

std::string grouped(unsigned long long count) {
  std::string digits = std::to_string(count), text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // in 6733 that is at i = 1, with 3 left. The i > 0 test keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string patterned(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 97) & 0xFF);
  return bytes;
}

void FolderTest::SetUp() {
  dir_ = makeTempDir();
  makeFixtures(dir_);
  options_.directory = dir_;
}

void FolderTest::TearDown() { removeTree(dir_); }

std::string FolderTest::makeSparse(const char* name, off_t size, off_t at,
                                   const std::string& text) {
  std::string path = dir_ + "/" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The checks are EXPECT because ASSERT returns without a value and this method returns a string.
  EXPECT_GE(fd, 0);
  // Growing the file before the write leaves a hole that reads as zeros.
  EXPECT_EQ(ftruncate(fd, size), 0);
  EXPECT_EQ(pwrite(fd, text.data(), text.size(), at),
            static_cast<ssize_t>(text.size()));
  close(fd);
  return name;
}

std::string FolderTest::path(const std::string& name) const {
  return dir_ + "/" + name;
}

RunResult FolderTest::tavlorn(const std::vector<std::string>& args) const {
  return runTool(args, options_);
}

RunResult FolderTest::patch(const std::vector<std::string>& args) const {
  RunOptions options = options_;
  options.program = patchToolPath();
  return runTool(args, options);
}

RunResult FolderTest::diff(const std::vector<std::string>& args) const {
  RunOptions options = options_;
  options.program = diffToolPath();
  return runTool(args, options);
}

RunResult FolderTest::find(const std::vector<std::string>& args) const {
  RunOptions options = options_;
  options.program = findToolPath();
  return runTool(args, options);
}

void FolderTest::dumpWith(std::vector<std::string> args,
                          const std::string& input,
                          const std::string& dump) const {
  args.insert(args.begin(), {"-nl", "-o" + dump});
  args.push_back(input);
  RunResult result = tavlorn(args);
  // A failure leaves only this method; the calling test runs on unless it checks for it.
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

void FolderTest::ageFile(const std::string& name) const {
  timespec times[2] = {{agedTime, 0}, {agedTime, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0) << name;
}

long FolderTest::modified(const std::string& name) const {
  struct stat info;
  return stat(path(name).c_str(), &info) == 0 ? info.st_mtim.tv_sec : -1;
}

}  // namespace tavlorn_test
