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
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ftruncate(fd, size), 0);
  EXPECT_EQ(pwrite(fd, text.data(), text.size(), at),
            static_cast<ssize_t>(text.size()));
  close(fd);
  return name;
}

}  // namespace tavlorn_test
