// Aligns two files and tells how many hunks, how many bytes they cover and
// how long it took: the figure for pairs too large for the benchmark. With
// -l, lists the hunks first (hexadecimal offsets, decimal lengths).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "diff/align/align.h"
#include "platform/platform.h"

using namespace tavlorn;

namespace {

Aligner aligner;  // large

// False when either step fails; the size is asked for only once the handle is open.
bool openFile(const char* path, DiffFile& file) {
  file.path = path;
  return platform::openForReading(path, &file.handle) &&
         platform::sizeOf(file.handle, &file.size);
}

}  // namespace

int main(int argc, char** argv) {
  bool listing = argc == 4 && std::strcmp(argv[1], "-l") == 0;
  // Drops -l so that OLD and NEW are argv[1] and argv[2] in both forms. argc is then 3, so the
  // usage text is printed only when nothing was shifted and argv[0] is still the program's name.
  if (listing) ++argv, --argc;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s [-l] OLD NEW\n", argv[0]);
    return 2;
  }
  DiffFile before, after;
  if (!openFile(argv[1], before) || !openFile(argv[2], after)) {
    std::fprintf(stderr, "cannot open the files\n");
    return 2;
  }
  // The clock covers the aligner from start to stop but not the opening of the files. With -l it
  // covers the printing too.
  auto start = std::chrono::steady_clock::now();
  startAligner(aligner, before, after);
  Hunk hunk;
  std::uint64_t hunks = 0, inPlace = 0, oldBytes = 0, newBytes = 0;
  while (nextHunk(aligner, hunk)) {
    ++hunks;
    if (listing)
      std::printf("%llX,%llu %llX,%llu\n",
                  static_cast<unsigned long long>(hunk.oldStart),
                  static_cast<unsigned long long>(hunk.oldLength),
                  static_cast<unsigned long long>(hunk.newStart),
                  static_cast<unsigned long long>(hunk.newLength));
    // In place means that nothing after the hunk shifts because of it: 4 bytes replaced by 4 at
    // the same offset count, 4 bytes inserted there (lengths 0 and 4) do not.
    if (hunk.oldStart == hunk.newStart && hunk.oldLength == hunk.newLength)
      ++inPlace;
    oldBytes += hunk.oldLength;
    newBytes += hunk.newLength;
  }
  // The loop above also ends when a read fails, so the status is what tells that from the end of
  // the files.
  bool failed = !ok(aligner.status);
  stopAligner(aligner);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf(
      "%llu hunks (%llu in place), %llu old bytes, %llu new bytes, "
      "%.3f s%s\n",
      static_cast<unsigned long long>(hunks),
      static_cast<unsigned long long>(inPlace),
      static_cast<unsigned long long>(oldBytes),
      static_cast<unsigned long long>(newBytes), seconds,
      failed ? ", read failed" : "");
  return failed ? 1 : 0;
}
