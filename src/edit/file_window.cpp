#include "edit/file_window.h"

#include <cstdlib>
#include <cstring>

namespace tavlorn {

namespace {

// The block that holds `start`, read in when no block does: the least
// recently used gives its room. False when FILE no longer holds its bytes.
const WindowBlock* blockAt(FileWindow& w, std::uint64_t start,
                           const unsigned char*& bytes) {
  std::size_t oldest = 0;
  for (std::size_t i = 0; i < windowBlocks; ++i) {
    WindowBlock& b = w.blocks[i];
    if (b.filled && b.start == start) {
      b.used = ++w.clock;
      bytes = w.bytes + i * windowBlockBytes;
      return &b;
    }
    if (!b.filled || b.used < w.blocks[oldest].used) oldest = i;
  }
  WindowBlock& b = w.blocks[oldest];
  unsigned char* room = w.bytes + oldest * windowBlockBytes;
  std::uint64_t left = w.size - start;
  std::size_t want = left < windowBlockBytes ? static_cast<std::size_t>(left)
                                             : windowBlockBytes;
  std::size_t got = 0;
  while (got < want) {
    long n = platform::readAt(w.handle, room + got, want - got, start + got);
    if (n < 0) {
      if (ok(w.status))
        w.status =
            failure(Fault::cannotRead, w.name, "", platform::lastError());
      b.filled = false;
      return nullptr;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  b.start = start;
  b.length = got;
  b.used = ++w.clock;
  // A block cut short is not kept: the next read asks FILE again.
  b.filled = got == want;
  bytes = room;
  return &b;
}

}  // namespace

Status openWindow(FileWindow& window, const char* name) {
  closeWindow(window);
  window.name = name;
  if (!platform::openForReading(name, &window.handle))
    return failure(Fault::cannotRead, name, "", platform::lastError());
  Status status;
  if (!platform::sizeOf(window.handle, &window.size))
    status = failure(Fault::cannotRead, name, "is not a file with a size");
  else if (!(window.bytes = static_cast<unsigned char*>(
                 std::malloc(windowBlocks * windowBlockBytes))))
    status = failure(Fault::noMemory, name, "out of memory");
  if (!ok(status)) closeWindow(window);
  return status;
}

bool readWindow(FileWindow& w, std::uint64_t at, unsigned char* to,
                std::size_t n) {
  bool whole = true;
  while (n > 0) {
    std::uint64_t start = at - at % windowBlockBytes;
    std::size_t into = static_cast<std::size_t>(at - start);
    std::size_t take =
        windowBlockBytes - into < n ? windowBlockBytes - into : n;
    // A read of a block's length or more goes past the window, whole, so
    // that a long search neither churns the blocks the screen shows nor
    // reads a block for its last few bytes.
    if (n >= windowBlockBytes) {
      std::size_t got = 0;
      while (got < n) {
        long r = platform::readAt(w.handle, to + got, n - got, at + got);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
      }
      if (got == n) return whole;
      // Short: the block by block path says why.
    }
    const unsigned char* bytes = nullptr;
    const WindowBlock* b = blockAt(w, start, bytes);
    if (!b || b->length < into + take) {
      // What FILE still holds, zeros for the rest.
      std::size_t held = b && b->length > into ? b->length - into : 0;
      if (held > 0) std::memcpy(to, bytes + into, held);
      std::memset(to + held, 0, take - held);
      if (b && ok(w.status))
        w.status = failure(Fault::changed, w.name,
                           "is shorter than when it was opened");
      whole = false;
    } else {
      std::memcpy(to, bytes + into, take);
    }
    at += take;
    to += take;
    n -= take;
  }
  return whole;
}

void forgetBlocks(FileWindow& window) {
  for (WindowBlock& b : window.blocks) b.filled = false;
}

void closeWindow(FileWindow& window) {
  if (window.handle != platform::noHandle) platform::closeFile(window.handle);
  std::free(window.bytes);
  window.handle = platform::noHandle;
  window.bytes = nullptr;
  window.size = 0;
  window.clock = 0;
  forgetBlocks(window);
  window.status = Status();
}

}  // namespace tavlorn
