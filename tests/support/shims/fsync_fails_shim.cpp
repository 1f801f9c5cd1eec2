// Built into the same preloaded library as the close shim: while
// TAVLORN_FSYNC_FAILS is set in the environment, a flush of a file to the
// disk flushes it and then reports EIO, as a disk that loses a write does:
// every file's when the variable is "1", else only the files of that name.
// Without the variable the flushes are left alone, so that the close shim
// can be used on its own. Each flush may be the race shim's moment.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/shims/race_shim.h"
#include "support/shims/shim_file_name.h"

namespace {

bool chosen(int fd) {
  const char* which = std::getenv("TAVLORN_FSYNC_FAILS");
  if (!which) return false;
  return std::strcmp(which, "1") == 0 || descriptorNames(fd, which);
}

template <typename Fn>
int flushThenFail(const char* name, int fd) {
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
  raceAtDescriptor("fsync", fd);
  int result = real ? real(fd) : 0;
  if (result == 0 && chosen(fd)) {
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
