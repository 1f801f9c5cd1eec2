// Preloaded into the tool by one end-to-end test on Linux: closing a file
// named "close-fails.txt" closes it and then reports EIO, as a network file
// system or a full quota can when a delayed write is lost.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

extern "C" int close(int fd) {
  using CloseFn = int (*)(int);
  static CloseFn realClose =
      reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"));
  char link[64];
  char target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  bool fails = false;
  if (n > 0) {
    target[n] = '\0';
    const char* name = std::strrchr(target, '/');
    fails = name && std::strcmp(name, "/close-fails.txt") == 0;
  }
  int result = realClose(fd);
  if (fails && result == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}
