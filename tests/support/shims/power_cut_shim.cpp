// Preloaded into tavlorn-patch by the power-cut tests (see
// support/power_cut.h): while TAVLORN_CUT_FOLDER names a folder (its full
// path), every call that changes a file in it or its names is written to
// the log TAVLORN_CUT_LOG before it is made, so that a test can rebuild what
// a disk would hold after a power cut at any point. With TAVLORN_CUT_AT=N,
// the process is killed instead of making the Nth of those calls.
//
// A name that is about to lose its file (a removal, a rename onto it) is
// first linked into the folder TAVLORN_CUT_STASH, so that the file is still
// there for a rebuild that drops the removal. Log lines:
//
//   C NAME INODE          a file made (after the call)
//   W INODE OFFSET HEX    bytes written
//   T INODE SIZE          a new size
//   F INODE               the file flushed to the disk
//   D                     the folder flushed to the disk
//   R FROM TO INODE       a rename within the folder
//   L FROM TO INODE       a second name
//   U NAME INODE          a name removed
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

const char* folder() { return std::getenv("TAVLORN_CUT_FOLDER"); }

// The file's name within the folder, when a path leads into it.
bool inFolder(const char* path, char* name, std::size_t room) {
  const char* watched = folder();
  if (!watched || !path) return false;
  char full[2 * PATH_MAX + 2];
  if (path[0] == '/') {
    std::snprintf(full, sizeof full, "%s", path);
  } else {
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return false;
    std::snprintf(full, sizeof full, "%s/%s", here, path);
  }
  char* slash = std::strrchr(full, '/');
  if (!slash) return false;
  *slash = '\0';
  char resolved[PATH_MAX];
  if (!realpath(full[0] ? full : "/", resolved)) return false;
  if (std::strcmp(resolved, watched) != 0) return false;
  std::snprintf(name, room, "%s", slash + 1);
  return true;
}

// What fd is open on: the folder itself, a file in it, or neither.
enum class Open { other, folder, file };
Open openOn(int fd) {
  const char* watched = folder();
  if (!watched) return Open::other;
  char link[64], target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return Open::other;
  target[n] = '\0';
  if (std::strcmp(target, watched) == 0) return Open::folder;
  char* slash = std::strrchr(target, '/');
  if (!slash) return Open::other;
  *slash = '\0';
  return std::strcmp(target, watched) == 0 ? Open::file : Open::other;
}

unsigned long inodeOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? static_cast<unsigned long>(st.st_ino) : 0;
}

unsigned long inodeAt(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 ? static_cast<unsigned long>(st.st_ino) : 0;
}

int calls = 0;

// One line for the log, after the Nth call has been counted; the cut
// instead of the call when it is the chosen one.
void record(const char* line, bool counts = true) {
  if (counts) {
    const char* at = std::getenv("TAVLORN_CUT_AT");
    if (at && ++calls == std::atoi(at)) raise(SIGKILL);
  }
  const char* log = std::getenv("TAVLORN_CUT_LOG");
  if (!log || !*line) return;
  int fd = real<int (*)(const char*, int, ...)>("open")(
      log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  auto write = real<ssize_t (*)(int, const void*, size_t)>("write");
  write(fd, line, std::strlen(line));
  close(fd);
}

void recordBytes(unsigned long inode, long long offset, const void* data,
                 size_t n) {
  size_t room = 64 + 2 * n + 2;
  char* line = static_cast<char*>(std::malloc(room));
  if (!line) return;
  int at = std::snprintf(line, room, "W %lu %lld ", inode, offset);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i)
    at += std::snprintf(line + at, room - at, "%02X", bytes[i]);
  std::snprintf(line + at, room - at, "\n");
  record(line);
  std::free(line);
}

// Keeps the file a name leads to, before the name goes.
void stash(const char* path) {
  const char* into = std::getenv("TAVLORN_CUT_STASH");
  unsigned long inode = inodeAt(path);
  if (!into || !inode) return;
  char kept[PATH_MAX];
  std::snprintf(kept, sizeof kept, "%s/%lu", into, inode);
  real<int (*)(const char*, const char*)>("link")(path, kept);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  char name[PATH_MAX];
  bool watched = (flags & O_CREAT) && inFolder(path, name, sizeof name) &&
                 inodeAt(path) == 0;
  char line[PATH_MAX + 64];
  if (watched) record("", true);  // the cut may come before the file is made
  int fd = real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
  if (watched && fd >= 0) {
    std::snprintf(line, sizeof line, "C %s %lu\n", name, inodeOf(fd));
    record(line, false);
  }
  return fd;
}

extern "C" ssize_t write(int fd, const void* data, size_t n) {
  if (openOn(fd) == Open::file) {
    off_t at = lseek(fd, 0, SEEK_CUR);
    recordBytes(inodeOf(fd), at, data, n);
  }
  return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, n);
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t n, off_t at) {
  if (openOn(fd) == Open::file) recordBytes(inodeOf(fd), at, data, n);
  return real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, data,
                                                                      n, at);
}

extern "C" int ftruncate(int fd, off_t size) {
  if (openOn(fd) == Open::file) {
    char line[96];
    std::snprintf(line, sizeof line, "T %lu %lld\n", inodeOf(fd),
                  static_cast<long long>(size));
    record(line);
  }
  return real<int (*)(int, off_t)>("ftruncate")(fd, size);
}

extern "C" int fsync(int fd) {
  Open on = openOn(fd);
  char line[64];
  if (on == Open::file) {
    std::snprintf(line, sizeof line, "F %lu\n", inodeOf(fd));
    record(line);
  } else if (on == Open::folder) {
    record("D\n");
  }
  return real<int (*)(int)>("fsync")(fd);
}

// A copy between files of the folder is bytes written: read here, so that
// the log holds them.
extern "C" ssize_t copy_file_range(int in, loff_t* inAt, int out, loff_t* outAt,
                                   size_t n, unsigned flags) {
  using CopyFn = ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned);
  if (openOn(out) == Open::file && inAt && outAt) {
    void* bytes = std::malloc(n ? n : 1);
    ssize_t got = bytes ? pread(in, bytes, n, *inAt) : -1;
    if (got > 0)
      recordBytes(inodeOf(out), *outAt, bytes, static_cast<size_t>(got));
    std::free(bytes);
  }
  return real<CopyFn>("copy_file_range")(in, inAt, out, outAt, n, flags);
}

namespace {

// A rename or a second name within the folder.
void recordNames(char kind, const char* from, const char* to) {
  char a[PATH_MAX], b[PATH_MAX];
  if (!inFolder(from, a, sizeof a) || !inFolder(to, b, sizeof b)) return;
  unsigned long inode = inodeAt(from);
  if (kind == 'R') stash(to);
  char line[2 * PATH_MAX + 64];
  std::snprintf(line, sizeof line, "%c %s %s %lu\n", kind, a, b, inode);
  record(line);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  recordNames('R', from, to);
  return real<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir,
                         const char* to, unsigned flags) {
  // Only the calls with paths from the working folder (AT_FDCWD).
  if (fromDir == AT_FDCWD && toDir == AT_FDCWD &&
      !((flags & RENAME_NOREPLACE) && inodeAt(to) != 0))
    recordNames('R', from, to);
  using RenameFn = int (*)(int, const char*, int, const char*, unsigned);
  return real<RenameFn>("renameat2")(fromDir, from, toDir, to, flags);
}

extern "C" int link(const char* from, const char* to) {
  if (inodeAt(to) == 0) recordNames('L', from, to);
  return real<int (*)(const char*, const char*)>("link")(from, to);
}

extern "C" int unlink(const char* path) {
  char name[PATH_MAX];
  unsigned long inode = inodeAt(path);
  if (inode && inFolder(path, name, sizeof name)) {
    stash(path);
    char line[PATH_MAX + 64];
    std::snprintf(line, sizeof line, "U %s %lu\n", name, inode);
    record(line);
  }
  return real<int (*)(const char*)>("unlink")(path);
}
