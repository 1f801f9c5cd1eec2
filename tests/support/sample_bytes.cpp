#include "support/sample_bytes.h"

namespace tavlorn_test {

std::string exampleBytes() {
  return std::string("Data blk\tline\r\n\0END!", 20);
}

std::string byteRun(int from, int to) {
  std::string bytes;
  for (int b = from; b < to; ++b) bytes += static_cast<char>(b);
  return bytes;
}

}  // namespace tavlorn_test
