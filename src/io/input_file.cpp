/*
 * Reads an input through one buffer that measuring and reading share. measureInput may leave bytes
 * there that readInput then delivers first, while seekInput throws the buffer away, so a seek
 * after such a probe loses them.
 */
#include "io/input_file.h"

#include <cstring>

namespace tavlorn {

// The file's state changes only once the open succeeds; readRaw is left as it was, so a reader set
// beforehand stays.
bool openInput(InputFile& file, const char* path) {
  platform::Handle handle;
  if (!platform::openForReading(path, &handle)) return false;
  file.handle = handle;
  file.open = true;
  file.bufferStart = file.bufferEnd = 0;
  file.exhausted = false;
  file.failed = false;
  return true;
}

bool measureInput(InputFile& file, std::uint64_t& size) {
  using platform::SeekFrom;
  std::int64_t here = platform::seekFile(file.handle, 0, SeekFrom::current);
  std::int64_t end = platform::seekFile(file.handle, 0, SeekFrom::end);
  if (here < 0 || end < 0) return false;
  // Finding the end moved the position, so it is put back for the reads to come.
  platform::seekFile(file.handle, here, SeekFrom::begin);
  size = static_cast<std::uint64_t>(end);
  if (end > 0) return true;
  // An empty file reads nothing; anything that reads bytes only said 0.
  long got = file.readRaw(file.handle, file.buffer, sizeof file.buffer);
  // An error here also counts as size 0; exhausted stays unset, so the next readInput asks again
  // and records the failure itself.
  if (got <= 0) return true;
  file.bufferStart = 0;
  file.bufferEnd = static_cast<std::size_t>(got);
  return false;
}

void seekInput(InputFile& file, std::uint64_t offset) {
  file.bufferStart = file.bufferEnd = 0;
  platform::seekFile(file.handle, static_cast<std::int64_t>(offset),
                     platform::SeekFrom::begin);
}

std::size_t readInput(InputFile& file, unsigned char* destination,
                      std::size_t n) {
  std::size_t copied = 0;
  while (copied < n) {
    if (file.bufferStart == file.bufferEnd) {
      // Once a read gave nothing, the system is not asked again.
      if (file.exhausted) break;
      long got = file.readRaw(file.handle, file.buffer, sizeof file.buffer);
      if (got <= 0) {
        file.exhausted = true;
        file.failed = got < 0;
        break;
      }
      file.bufferStart = 0;
      file.bufferEnd = static_cast<std::size_t>(got);
    }
    std::size_t take = file.bufferEnd - file.bufferStart;
    // With 30 bytes buffered and n = 100, the first round takes 30, the next at most 70 from a
    // fresh buffer.
    if (take > n - copied) take = n - copied;
    std::memcpy(destination + copied, file.buffer + file.bufferStart, take);
    file.bufferStart += take;
    copied += take;
  }
  return copied;
}

void closeInput(InputFile& file) {
  if (!file.open) return;
  file.open = false;
  platform::closeFile(file.handle);
}

}  // namespace tavlorn
