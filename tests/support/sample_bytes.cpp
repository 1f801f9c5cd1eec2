/*
 * Builds the shared byte strings in memory, reading no files.
 */
#include "support/sample_bytes.h"

namespace tavlorn_test {

std::string exampleBytes() {
  // The length keeps the NUL and "END!": without it the string would stop after 15 bytes.
  return std::string("Data blk\tline\r\n\0END!", 20);
}

std::string exampleBytesDump() {
  return "00000000h: 44 61 74 61 20 62 6C 6B 09 6C 69 6E 65 0D 0A 00 "
         "Data blk.line...\n"
         "00000010h: 45 4E 44 21                                     END!\n";
}

std::string byteRun(int from, int to) {
  std::string bytes;
  for (int b = from; b < to; ++b) bytes += static_cast<char>(b);
  return bytes;
}

std::string repeated(const std::string& period, std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += period;
  // Period "abc" at size 8 grows to 9, then loses one.
  bytes.resize(size);
  return bytes;
}

}  // namespace tavlorn_test
