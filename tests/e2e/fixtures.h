// Input files shared by the end-to-end cases, made fresh in each case's
// folder.
#pragma once

#include <string>

namespace tavlorn_test {

// The 20-byte example: "Data blk", a tab, "line", CR, LF, NUL, "END!".
std::string exampleBytes();

// Writes these files into dir:
//   ex.bin     exampleBytes
//   all.bin    the 256 byte values 00 to FF in order
//   ten.bin    "0123456789"
//   edge.bin   1F 20 7F 80 FF 0A
//   empty.bin  nothing
//   sub/       an empty folder
void makeFixtures(const std::string& dir);

// The 256 byte values in order, from `from` up to but not including `to`.
std::string byteRun(int from, int to);

}  // namespace tavlorn_test
