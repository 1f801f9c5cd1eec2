#include "e2e/fixtures.h"

#include <sys/stat.h>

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

}  // namespace tavlorn_test
