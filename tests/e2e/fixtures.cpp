#include "e2e/fixtures.h"

#include <sys/stat.h>

#include "support/run_tool.h"

namespace tavlorn_test {

std::string exampleBytes() {
  return std::string("Data blk\tline\r\n\0END!", 20);
}

std::string byteRun(int from, int to) {
  std::string bytes;
  for (int b = from; b < to; ++b) bytes += static_cast<char>(b);
  return bytes;
}

void makeFixtures(const std::string& dir) {
  writeFile(dir + "/ex.bin", exampleBytes());
  writeFile(dir + "/all.bin", byteRun(0, 256));
  writeFile(dir + "/ten.bin", "0123456789");
  writeFile(dir + "/edge.bin", "\x1F\x20\x7F\x80\xFF\x0A");
  writeFile(dir + "/empty.bin", "");
  mkdir((dir + "/sub").c_str(), 0755);
}

}  // namespace tavlorn_test
