/*
 * Serves a range of file bytes from this window's memory, then from the shared window's, and only
 * then by overwriting this window with a fresh read.
 */
#include "diff/align/file_window.h"

#include "platform/platform.h"

namespace tavlorn {

const unsigned char* viewBytes(FileWindow& window, std::uint64_t offset,
                               std::size_t n, std::size_t keepBefore,
                               Status& fault) {
  if (offset >= window.start && offset + n <= window.start + window.length)
    return window.bytes + (offset - window.start);
  // A pointer given from here lasts only until the other window reloads.
  const FileWindow* other = window.shares;
  if (other != nullptr && offset >= other->start &&
      offset + n <= other->start + other->length)
    return other->bytes + (offset - other->start);
  std::uint64_t from = offset > keepBefore ? offset - keepBefore : 0;
  std::uint64_t size = window.file->size;
  std::size_t want = static_cast<std::size_t>(offset - from) + n;
  if (want < window.leastRead) want = window.leastRead;
  // Trims only the read-ahead, as keepBefore + n fits the capacity.
  if (want > window.capacity) want = window.capacity;
  if (size - from < want) want = static_cast<std::size_t>(size - from);
  window.start = from;
  window.length = 0;
  while (window.length < want) {
    long got = readDiffFile(*window.file, window.bytes + window.length,
                            want - window.length, from + window.length);
    // Short reads continue the loop; zero bytes before want is reached counts as failure, and the
    // emptied window cannot serve partial data later.
    if (got <= 0) {
      if (ok(fault)) fault = readFailure(*window.file, got);
      window.length = 0;
      return nullptr;
    }
    window.length += static_cast<std::size_t>(got);
  }
  return window.bytes + (offset - from);
}

}  // namespace tavlorn
