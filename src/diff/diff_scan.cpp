#include "diff/diff_scan.h"

#include <cstring>

namespace tavlorn {

namespace {

// Makes the cache hold the stretch of both files from `at` (within the part
// they share); false on a read error.
bool fillCache(DiffScan& scan, std::uint64_t at, std::uint64_t common) {
  if (at >= scan.cacheStart && at < scan.cacheEnd) return true;
  std::size_t block = diffBlockBytes - diffBlockBytes % scan.width;
  std::size_t n =
      common - at < block ? static_cast<std::size_t>(common - at) : block;
  scan.cacheStart = scan.cacheEnd = 0;
  if (!readWhole(scan, scan.oldFile, scan.oldBlock, n, at) ||
      !readWhole(scan, scan.newFile, scan.newBlock, n, at))
    return false;
  scan.cacheStart = at;
  scan.cacheEnd = at + n;
  return true;
}

}  // namespace

void startDiffScan(DiffScan& scan) {
  scan.oldFile = DiffFile{};
  scan.newFile = DiffFile{};
  scan.width = 16;
  scan.status = Status{};
  // What the blocks held was another run's: a cache that says otherwise
  // would answer for files it never read.
  scan.cacheStart = scan.cacheEnd = 0;
}

long readDiffFile(const DiffFile& file, unsigned char* into, std::size_t n,
                  std::uint64_t at) {
  if (file.held == nullptr) return platform::readAt(file.handle, into, n, at);
  if (at >= file.size) return 0;
  if (file.size - at < n) n = static_cast<std::size_t>(file.size - at);
  std::memcpy(into, file.held + at, n);
  return static_cast<long>(n);
}

Status readFailure(const DiffFile& file, long got) {
  if (got < 0)
    return failure(Fault::cannotRead, file.path, "", platform::lastError());
  return failure(Fault::cannotRead, file.path,
                 "holds fewer bytes than its size says");
}

bool readWhole(DiffScan& scan, const DiffFile& file, unsigned char* into,
               std::size_t n, std::uint64_t at) {
  std::size_t got = 0;
  while (got < n) {
    long step = readDiffFile(file, into + got, n - got, at + got);
    if (step <= 0) {
      if (ok(scan.status)) scan.status = readFailure(file, step);
      return false;
    }
    got += static_cast<std::size_t>(step);
  }
  return true;
}

std::uint64_t lineCount(const DiffScan& scan) {
  std::uint64_t larger = scan.oldFile.size > scan.newFile.size
                             ? scan.oldFile.size
                             : scan.newFile.size;
  return larger / scan.width + (larger % scan.width ? 1 : 0);
}

bool nextChangedLine(DiffScan& scan, std::uint64_t from, std::uint64_t& line) {
  std::uint64_t common = scan.oldFile.size < scan.newFile.size
                             ? scan.oldFile.size
                             : scan.newFile.size;
  for (std::uint64_t at = from * scan.width; at < common;) {
    if (!fillCache(scan, at, common)) return false;
    std::size_t skip = static_cast<std::size_t>(at - scan.cacheStart);
    std::size_t n = static_cast<std::size_t>(scan.cacheEnd - at);
    const unsigned char* a = scan.oldBlock + skip;
    const unsigned char* b = scan.newBlock + skip;
    if (std::memcmp(a, b, n) != 0) {
      std::size_t i = 0;
      while (a[i] == b[i]) ++i;
      line = (at + i) / scan.width;
      return true;
    }
    at = scan.cacheEnd;
    reportProgress(scan.progress, at);
  }
  if (scan.oldFile.size == scan.newFile.size) return false;
  // From the end of the shorter file on, every line differs: it has fewer
  // bytes there, or none.
  std::uint64_t first = common / scan.width;
  line = from > first ? from : first;
  return line < lineCount(scan);
}

std::size_t readLineOf(DiffScan& scan, const DiffFile& file,
                       std::uint64_t index, unsigned char* bytes) {
  std::uint64_t at = index * scan.width;
  if (at >= file.size) return 0;
  std::size_t n = file.size - at < scan.width
                      ? static_cast<std::size_t>(file.size - at)
                      : scan.width;
  // Served from the stretch read last where it holds the whole line; a
  // line the files share that it does not hold is read with a block of
  // what follows, as the lines are asked for in order.
  std::uint64_t common = scan.oldFile.size < scan.newFile.size
                             ? scan.oldFile.size
                             : scan.newFile.size;
  if (!(at >= scan.cacheStart && at + n <= scan.cacheEnd) && at + n <= common &&
      !fillCache(scan, at, common))
    return 0;
  if (at >= scan.cacheStart && at + n <= scan.cacheEnd) {
    const unsigned char* from =
        &file == &scan.oldFile ? scan.oldBlock : scan.newBlock;
    std::memcpy(bytes, from + (at - scan.cacheStart), n);
    return n;
  }
  return readWhole(scan, file, bytes, n, at) ? n : 0;
}

namespace {

bool readScanSide(void* reader, bool old, std::uint64_t at, unsigned char* to,
                  std::size_t n) {
  DiffScan& scan = *static_cast<DiffScan*>(reader);
  return readWhole(scan, old ? scan.oldFile : scan.newFile, to, n, at);
}

}  // namespace

HunkSides sidesOf(DiffScan& scan) {
  HunkSides sides;
  sides.width = scan.width;
  sides.oldSize = scan.oldFile.size;
  sides.newSize = scan.newFile.size;
  sides.read = readScanSide;
  sides.reader = &scan;
  return sides;
}

}  // namespace tavlorn
