// Reads a dump's lines from a file or a stream in bounded memory, however
// long a line is: the run of zeros that fills a line's offset is kept as one
// zero, since it tells nothing the parser needs, and a line longer than any
// dump line otherwise is only reported. A UTF-8 byte-order mark before the
// first line (editors on Windows write one) is left out; a dump in UTF-16 is
// told as such.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace tavlorn {

// Longest line kept, once the offset's zeros are folded: a diff prefix, 16
// digits, "h: ", 100 pairs, their alignment and 100 characters fit well.
constexpr std::size_t maxDumpLine = 1024;

// Shown each block of the dump as it is read, before any line is taken from
// it; a caller can keep the blocks' hashes or compare them with earlier ones.
using BlockWatch = void (*)(void* context, const unsigned char* block,
                            std::size_t n);

// The dump is read in blocks of this size, each full but the last, so that
// every reading of the same dump sees the same blocks.
constexpr std::size_t dumpBlockSize = 64 * 1024;

struct DumpReader {
  platform::Handle handle = platform::noHandle;
  BlockWatch watch = nullptr;  // kept by startDumpReader
  void* watchContext = nullptr;
  unsigned char buffer[dumpBlockSize];
  std::size_t start = 0, end = 0;
  bool atEnd = false;
  bool failed = false;  // a read failed: the dump is not whole
  // The current line, without its line end; CR LF counts as a line end.
  // One more byte than a kept line, for the CR of a line of the longest.
  char line[maxDumpLine + 1];
  std::size_t length = 0;
  std::uint64_t number = 0;  // from 1
  bool tooLong = false;      // the line did not fit: its text is cut
  // Zeros of the offset left out after index `foldedAt` of the line.
  std::size_t folded = 0;
  std::size_t foldedAt = 0;
  std::size_t skipped = 0;  // bytes of a byte-order mark before the line
  bool utf16 = false;       // the dump starts as UTF-16 text does
};

// The column in the line as it was written of column `column` (from 1) of
// the line as kept.
std::size_t writtenColumn(const DumpReader& reader, std::size_t column);

// Starts reading from the handle's current position.
void startDumpReader(DumpReader& reader, platform::Handle handle);

// Reads the next line; false at the end of the dump or on a read error.
bool nextDumpLine(DumpReader& reader);

}  // namespace tavlorn
