// A window on a file: a stretch of it held in memory, reloaded only when a
// caller asks for bytes outside it. The alignment reads through a few of
// these, so that it holds blocks of its files and never the files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diff/diff_scan.h"

namespace tavlorn {

struct FileWindow {
  const DiffFile* file = nullptr;
  unsigned char* bytes = nullptr;  // capacity bytes, owned by the caller
  std::size_t capacity = 0;
  // A reload reads at least this much (at most capacity): a window that is
  // followed reads large blocks; one that checks a match here and there
  // reads what it is asked for.
  std::size_t leastRead = 0;
  // Another window on the same file whose bytes this one gives where they
  // are what is asked for, rather than reading them again: the probes share
  // the followed windows'. Only this window reloads, never the other.
  const FileWindow* shares = nullptr;
  std::uint64_t start = 0;  // the file offset of bytes[0]
  std::size_t length = 0;   // how many bytes hold the file's
};

// How many bytes from offset on the window holds; 0 when offset is outside.
inline std::size_t heldFrom(const FileWindow& window, std::uint64_t offset) {
  if (offset < window.start || offset >= window.start + window.length) return 0;
  return static_cast<std::size_t>(window.start + window.length - offset);
}

// The file's bytes [offset, offset + n), n + keepBefore at most the
// window's capacity and offset + n at most the file's size. When they are
// not held, the window is reloaded from keepBefore bytes before offset (so
// that a caller going backwards, or following two offsets close together,
// does not reload at each step), with those bytes, the n asked for and, up
// to the window's leastRead, what follows. Null when a read failed (`fault`
// says why, unless it held an earlier fault); the pointer is valid until the
// next call on this window.
const unsigned char* viewBytes(FileWindow& window, std::uint64_t offset,
                               std::size_t n, std::size_t keepBefore,
                               Status& fault);

}  // namespace tavlorn
