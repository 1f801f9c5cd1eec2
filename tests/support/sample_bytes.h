// Byte strings that several kinds of test share, defined once.
#pragma once

#include <cstddef>
#include <string>

namespace tavlorn_test {

// The 20-byte example of docs/tavlorn.md: "Data blk", a tab, "line", CR, LF,
// NUL, "END!". Its default dump is one full line and a final partial line of 4.
std::string exampleBytes();

// The dump of exampleBytes with the default options and without the
// banner, with "\n" line ends.
std::string exampleBytesDump();

// The byte values in order, from `from` up to but not including `to`.
std::string byteRun(int from, int to);

// `period` repeated, cut at `size` bytes.
std::string repeated(const std::string& period, std::size_t size);

}  // namespace tavlorn_test
