// Preloaded into the tool by one end-to-end test on Linux: closing a file
// named "close-fails.txt" closes it and then reports EIO, as a network file
// system or a full quota can when a delayed write is lost.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include "e2e/shim_file_name.h"

extern "C" int close(int fd) {
  using CloseFn = int (*)(int);
  static CloseFn realClose =
      reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"));
  bool fails = descriptorNames(fd, "close-fails.txt");
  int result = realClose(fd);
  if (fails && result == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}
