// FILE as the editor reads it: through a window of a few blocks, never the
// whole file and never mapped, so that a file of any size opens at once and
// a file that shrinks or vanishes under the editor is a read that comes up
// short, which the window notes, not a crash.
//
// The window holds windowBlocks blocks of windowBlockBytes, taken once when
// the window opens; a block is read whole when first asked for and kept
// until the least recently used one makes room for another. A read of
// at least a block's length that the window does not hold goes straight
// from FILE to the caller, past the window, so that a search through
// unedited stretches reads as fast as tavlorn-find does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/status.h"
#include "platform/platform.h"

namespace tavlorn {

constexpr std::size_t windowBlockBytes = 64 << 10;
constexpr std::size_t windowBlocks = 32;  // 2 MiB in all

struct WindowBlock {
  std::uint64_t start = 0;
  std::size_t length = 0;  // what FILE held there when it was read
  std::uint64_t used = 0;  // when it was last asked for
  bool filled = false;
};

struct FileWindow {
  platform::Handle handle = platform::noHandle;
  const char* name = nullptr;
  std::uint64_t size = 0;  // when it was opened: the bytes the edits lie on
  unsigned char* bytes = nullptr;  // windowBlocks blocks
  WindowBlock blocks[windowBlocks];
  std::uint64_t clock = 0;
  // The first read that failed or came up short: FILE changed under the
  // editor, or cannot be read.
  Status status;
};

// Opens FILE for reading (and takes the window's memory); not ok when it
// cannot be opened, is not a regular file with a size, or the memory is
// not to be had.
Status openWindow(FileWindow& window, const char* name);

// Reads the n bytes of FILE at `at` (which lie within the size it had when
// opened) into `to`. False when FILE no longer holds them: the window's
// status then says why, and `to` holds zeros where bytes were missing.
bool readWindow(FileWindow& window, std::uint64_t at, unsigned char* to,
                std::size_t n);

// Forgets what the blocks hold: FILE was written.
void forgetBlocks(FileWindow& window);

// Closes FILE and gives the memory back.
void closeWindow(FileWindow& window);

}  // namespace tavlorn
