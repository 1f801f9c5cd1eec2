// Input files shared by the end-to-end cases, made fresh in each case's
// folder.
#pragma once

#include <string>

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

}  // namespace tavlorn_test
