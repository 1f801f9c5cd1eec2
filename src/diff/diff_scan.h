// Finds the lines where two files differ, comparing them in large blocks so
// that equal stretches cost a memcmp and nothing else. Lines are `width`
// bytes at offsets that are multiples of `width`; a line that only one file
// has counts as different.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/status.h"
#include "platform/platform.h"
#include "program/hunk_print.h"
#include "program/progress.h"

namespace tavlorn {

struct DiffFile {
  const char* path = nullptr;
  platform::Handle handle = platform::noHandle;
  std::uint64_t size = 0;
  // A file held in memory instead of the handle's (for the tests and the
  // fuzz targets): its `size` bytes.
  const unsigned char* held = nullptr;
};

// Reads up to n bytes of the file at `at`, from its handle or from memory,
// as platform::readAt does: how many, 0 at the end, -1 on a failure.
long readDiffFile(const DiffFile& file, unsigned char* into, std::size_t n,
                  std::uint64_t at);

// The files are compared in blocks of about this size, a whole number of
// lines each.
constexpr std::size_t diffBlockBytes = 1 << 20;

// Large: keep one in static storage.
struct DiffScan {
  DiffFile oldFile, newFile;
  std::uint32_t width = 16;
  // The first read that failed (the answer is then not to be trusted):
  // which file, and why.
  Status status;
  // The stretch of both files read last into the blocks: [cacheStart,
  // cacheEnd). Only the compare reads into them (the hunk writer has its
  // own windows), so what they hold stays what the cache says.
  std::uint64_t cacheStart = 0, cacheEnd = 0;
  // Told how far the compare at equal offsets got; the run's, or null.
  Progress* progress = nullptr;
  unsigned char oldBlock[diffBlockBytes];
  unsigned char newBlock[diffBlockBytes];
};

// Forgets the files of an earlier run: none open, nothing read, no failure.
// The blocks keep their bytes: nothing reads them before the cache says
// they hold the files'.
void startDiffScan(DiffScan& scan);

// Why a read of file that gave `got` (-1 or 0) bytes failed: the system's
// reason, or a file that holds fewer bytes than its size says.
Status readFailure(const DiffFile& file, long got);

// Reads n bytes of file at `at`; false, with the fault kept in
// scan.status, when they are not all there.
bool readWhole(DiffScan& scan, const DiffFile& file, unsigned char* into,
               std::size_t n, std::uint64_t at);

// Lines in the larger file.
std::uint64_t lineCount(const DiffScan& scan);

// The first line from `from` on that differs; false when there is none (or
// a read failed).
bool nextChangedLine(DiffScan& scan, std::uint64_t from, std::uint64_t& line);

// Reads line `index` of a file into bytes (width bytes of room); returns how
// many it has there, 0 past its end. Sets scan.status on a read error.
std::size_t readLineOf(DiffScan& scan, const DiffFile& file,
                       std::uint64_t index, unsigned char* bytes);

// The scan's two files as the hunk writer reads them; a read failure is
// kept in the scan.
HunkSides sidesOf(DiffScan& scan);

}  // namespace tavlorn
