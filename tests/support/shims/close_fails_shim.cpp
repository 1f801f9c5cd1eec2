// Preloaded into the tool by end-to-end tests on Linux: closing a file
// named "close-fails.txt" (or the name TAVLORN_CLOSE_FAILS gives) closes it
// and then reports EIO, as a network file system or a full quota can when a
// delayed write is lost.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/shims/shim_file_name.h"

extern "C" int close(int fd) {
  using CloseFn = int (*)(int);
  static CloseFn realClose =
      reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"));
  const char* name = std::getenv("TAVLORN_CLOSE_FAILS");
  bool fails = descriptorNames(fd, name ? name : "close-fails.txt");
  int result = realClose(fd);
  if (fails && result == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}
