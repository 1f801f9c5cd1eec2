// Built into the same preloaded library as the close shim: makes a race
// happen at a chosen moment. While TAVLORN_RACE_NAME and TAVLORN_RACE_RUN
// are set, the Nth rewind (a seek to offset 0 from the start, N from
// TAVLORN_RACE_AT, 1 when unset) of a file of that name runs the shell
// command TAVLORN_RACE_RUN first, as another process could at that moment.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "e2e/shim_file_name.h"

extern "C" off_t lseek(int fd, off_t offset, int whence) {
  using SeekFn = off_t (*)(int, off_t, int);
  static SeekFn realSeek = reinterpret_cast<SeekFn>(dlsym(RTLD_NEXT, "lseek"));
  static int rewinds = 0;
  const char* name = std::getenv("TAVLORN_RACE_NAME");
  const char* run = std::getenv("TAVLORN_RACE_RUN");
  if (name && run && offset == 0 && whence == SEEK_SET &&
      descriptorNames(fd, name)) {
    const char* at = std::getenv("TAVLORN_RACE_AT");
    if (++rewinds == (at ? std::atoi(at) : 1) && std::system(run) != 0)
      std::fprintf(stderr, "race shim: the command failed\n");
  }
  return realSeek(fd, offset, whence);
}
