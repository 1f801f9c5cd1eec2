// Built into the same preloaded library as the close shim: makes a race
// happen at a chosen moment, as another process (a second run, a user, a
// crash) could make it then. While TAVLORN_RACE_NAME and TAVLORN_RACE_RUN
// are set, the Nth call (N from TAVLORN_RACE_AT, 1 when unset) of the kind
// TAVLORN_RACE_CALL names, on a file of that name (its last path part),
// runs the shell command TAVLORN_RACE_RUN first:
//
//   rewind  a seek to offset 0 from the start (the default)
//   fsync   a flush of the file to the disk
//   unlink  the removal of the name
//   rename  a rename onto the name
//
// The command runs once, without TAVLORN_RACE_RUN in its environment, so
// that a run of a program it starts (under the same shim) races nothing.
// "kill -9 $PPID" in it is a crash at that moment.
#include "support/shims/race_shim.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/shims/shim_file_name.h"

namespace {

int calls = 0;

bool namesPath(const char* path, const char* name) {
  const char* base = std::strrchr(path, '/');
  return std::strcmp(base ? base + 1 : path, name) == 0;
}

// The race, when this call of `kind` is the chosen one.
void race(const char* kind, bool named) {
  const char* want = std::getenv("TAVLORN_RACE_CALL");
  const char* run = std::getenv("TAVLORN_RACE_RUN");
  if (!run || !named || std::strcmp(want ? want : "rewind", kind) != 0) return;
  const char* at = std::getenv("TAVLORN_RACE_AT");
  if (++calls != (at ? std::atoi(at) : 1)) return;
  char* command = strdup(run);
  unsetenv("TAVLORN_RACE_RUN");
  if (command && std::system(command) != 0)
    std::fprintf(stderr, "race shim: the command failed\n");
  std::free(command);
}

const char* raceName() { return std::getenv("TAVLORN_RACE_NAME"); }

}  // namespace

void raceAtDescriptor(const char* kind, int fd) {
  const char* name = raceName();
  race(kind, name && descriptorNames(fd, name));
}

extern "C" off_t lseek(int fd, off_t offset, int whence) {
  using SeekFn = off_t (*)(int, off_t, int);
  static SeekFn realSeek = reinterpret_cast<SeekFn>(dlsym(RTLD_NEXT, "lseek"));
  if (offset == 0 && whence == SEEK_SET) raceAtDescriptor("rewind", fd);
  return realSeek(fd, offset, whence);
}

extern "C" int unlink(const char* path) {
  using UnlinkFn = int (*)(const char*);
  static UnlinkFn real = reinterpret_cast<UnlinkFn>(dlsym(RTLD_NEXT, "unlink"));
  const char* name = raceName();
  race("unlink", name && namesPath(path, name));
  return real(path);
}

extern "C" int rename(const char* from, const char* to) {
  using RenameFn = int (*)(const char*, const char*);
  static RenameFn real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
  const char* name = raceName();
  race("rename", name && namesPath(to, name));
  return real(from, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir,
                         const char* to, unsigned flags) {
  using RenameFn = int (*)(int, const char*, int, const char*, unsigned);
  static RenameFn real =
      reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "renameat2"));
  const char* name = raceName();
  race("rename", name && namesPath(to, name));
  return real(fromDir, from, toDir, to, flags);
}
