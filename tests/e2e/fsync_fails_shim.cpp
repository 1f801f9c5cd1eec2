// Built into the same preloaded library as the close shim: while
// TAVLORN_FSYNC_FAILS is set in the environment, a flush of a file to the
// disk flushes it and then reports EIO, as a disk that loses a write does.
// Without the variable the flushes are left alone, so that the close shim
// can be used on its own.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

template <typename Fn>
int flushThenFail(const char* name, int fd) {
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
  int result = real ? real(fd) : 0;
  if (result == 0 && std::getenv("TAVLORN_FSYNC_FAILS")) {
    errno = EIO;
    return -1;
  }
  return result;
}

}  // namespace

extern "C" int fsync(int fd) {
  return flushThenFail<int (*)(int)>("fsync", fd);
}

extern "C" int fdatasync(int fd) {
  return flushThenFail<int (*)(int)>("fdatasync", fd);
}
