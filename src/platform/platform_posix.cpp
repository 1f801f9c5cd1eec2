// POSIX implementation of the platform interface: plain descriptors, no
// translation of line ends.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

extern char** environ;

namespace tavlorn {
namespace platform {

namespace {

// Standard streams that were closed when the process started. Their
// descriptor numbers are held by the null device so that the input or output
// file cannot take them, but the program still treats them as closed.
bool closedAtStart[3];

// The signal noted first; written by the handler only.
volatile std::sig_atomic_t noted = 0;

bool isOpenDescriptor(int fd) {
  return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Opens an existing file: anything but a folder, or (regularOnly) only a
// regular file. O_NONBLOCK keeps the open of a FIFO without a writer from
// hanging; it is cleared again right after.
bool openExisting(const char* path, int access, bool regularOnly,
                  Handle* handle) {
  int fd = open(path, access | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  bool refused = fstat(fd, &info) != 0 ||
                 (regularOnly ? !S_ISREG(info.st_mode) : S_ISDIR(info.st_mode));
  if (refused) {
    close(fd);
    // The cause lastError() names: what the open found is no file for it.
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *handle = fd;
  return true;
}

}  // namespace

void prepareProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  for (int fd = 0; fd < 3; ++fd) {
    if (isOpenDescriptor(fd)) continue;
    closedAtStart[fd] = true;
    // open() returns the lowest free descriptor, which is this one.
    int reserved = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (reserved != fd && reserved >= 0) close(reserved);
  }
}

Handle standardOutput() { return closedAtStart[1] ? noHandle : 1; }
Handle standardError() { return closedAtStart[2] ? noHandle : 2; }

bool openForReading(const char* path, Handle* handle) {
  return openExisting(path, O_RDONLY, false, handle);
}

bool openForStreaming(const char* path, Handle* handle) {
  int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return false;
  }
  *handle = fd;
  return true;
}

bool createForWriting(const char* path, Handle* handle) {
  int fd =
      open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  *handle = fd;
  return true;
}

long readSome(Handle handle, void* buffer, std::size_t n) {
  for (;;) {
    ssize_t got = read(static_cast<int>(handle), buffer, n);
    if (got >= 0) return static_cast<long>(got);
    // A signal the run stops at ends a wait for more input too.
    if (errno != EINTR || noted != 0) return -1;
  }
}

std::int64_t seekFile(Handle handle, std::int64_t offset, SeekFrom from) {
  int whence = from == SeekFrom::begin     ? SEEK_SET
               : from == SeekFrom::current ? SEEK_CUR
                                           : SEEK_END;
  off_t result =
      lseek(static_cast<int>(handle), static_cast<off_t>(offset), whence);
  return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

WriteStatus writeAll(Handle handle, const char* data, std::size_t n) {
  if (handle < 0) {
    // A stream closed at start: the cause a message names.
    errno = EBADF;
    return WriteStatus::failed;
  }
  while (n > 0) {
    ssize_t done = write(static_cast<int>(handle), data, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno == EPIPE ? WriteStatus::peerClosed : WriteStatus::failed;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return WriteStatus::ok;
}

bool closeFile(Handle handle) {
  return close(static_cast<int>(handle)) == 0 || errno == EINTR;
}

bool sameFile(const char* first, const char* second) {
  struct stat a, b;
  if (stat(first, &a) != 0 || stat(second, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Handle standardInput() { return closedAtStart[0] ? noHandle : 0; }

bool openForUpdate(const char* path, Handle* handle) {
  return openExisting(path, O_RDWR, true, handle);
}

bool createNew(const char* path, Handle* handle) {
  int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  *handle = fd;
  return true;
}

bool createPrivate(const char* path, Handle* handle) {
  return createNew(path, handle);
}

bool giveUsualMode(Handle handle) {
  // The only way to read the umask sets it: put it back at once.
  mode_t mask = umask(0);
  umask(mask);
  return fchmod(static_cast<int>(handle), 0666 & ~mask) == 0;
}

bool openUnfollowed(const char* path, Handle* handle) {
  return openExisting(path, O_RDONLY | O_NOFOLLOW, true, handle);
}

bool pathExists(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0;
}

bool sizeOf(Handle handle, std::uint64_t* size) {
  struct stat info;
  if (fstat(static_cast<int>(handle), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  *size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

long readAt(Handle handle, void* buffer, std::size_t n, std::uint64_t offset) {
  for (;;) {
    ssize_t got =
        pread(static_cast<int>(handle), buffer, n, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

unsigned processorCount() {
#if defined(__linux__)
  // Those the process may run on, which a container or taskset narrows.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

namespace {

constexpr unsigned mostAtOnce = 16;

struct OneWork {
  void (*work)(void*, unsigned);
  void* context;
  unsigned i;
};

void* runOne(void* one) {
  OneWork& w = *static_cast<OneWork*>(one);
  w.work(w.context, w.i);
  return nullptr;
}

}  // namespace

void runAtOnce(unsigned count, void (*work)(void* context, unsigned i),
               void* context) {
  OneWork works[mostAtOnce];
  pthread_t threads[mostAtOnce];
  bool started[mostAtOnce] = {};
  // Signals go to the caller's thread, which looks for them; the threads
  // started here take none.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  for (unsigned i = 1; i < count && i < mostAtOnce; ++i) {
    works[i] = OneWork{work, context, i};
    started[i] = pthread_create(&threads[i], nullptr, runOne, &works[i]) == 0;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  work(context, 0);
  for (unsigned i = 1; i < count; ++i) {
    if (i < mostAtOnce && started[i])
      pthread_join(threads[i], nullptr);
    else
      work(context, i);
  }
}

std::size_t writeAt(Handle handle, const void* data, std::size_t n,
                    std::uint64_t offset) {
  const char* p = static_cast<const char*>(data);
  std::size_t written = 0;
  while (written < n) {
    ssize_t done = pwrite(static_cast<int>(handle), p + written, n - written,
                          static_cast<off_t>(offset + written));
    if (done < 0 && errno == EINTR) continue;
    // A write of nothing would repeat for ever.
    if (done <= 0) break;
    written += static_cast<std::size_t>(done);
  }
  return written;
}

bool resizeFile(Handle handle, std::uint64_t size) {
  // Past the largest offset the system can name, no file can be that long.
  if (size > static_cast<std::uint64_t>(INT64_MAX)) {
    errno = EFBIG;
    return false;
  }
  return ftruncate(static_cast<int>(handle), static_cast<off_t>(size)) == 0;
}

bool flushToDisk(Handle handle) { return fsync(static_cast<int>(handle)) == 0; }

bool identityOf(Handle handle, FileId* id) {
  struct stat info;
  if (fstat(static_cast<int>(handle), &info) != 0) return false;
  id->device = static_cast<std::uint64_t>(info.st_dev);
  id->index = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

bool identityOfPath(const char* path, FileId* id) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  id->device = static_cast<std::uint64_t>(info.st_dev);
  id->index = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

bool originOf(Handle handle, FileOrigin* origin) {
  *origin = FileOrigin();
#if defined(__linux__) && defined(STATX_BTIME)
  int fd = static_cast<int>(handle);
  struct statx x;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &x) == 0 &&
      (x.stx_mask & STATX_BTIME))
    origin->born =
        static_cast<std::uint64_t>(x.stx_btime.tv_sec) * 1000000000u +
        x.stx_btime.tv_nsec;
  // The kernel writes an int where the request's type says long.
  long generation = 0;
  if (ioctl(fd, FS_IOC_GETVERSION, &generation) == 0)
    origin->generation = static_cast<std::uint32_t>(generation);
#else
  (void)handle;
#endif
  return true;
}

bool trustOf(Handle handle, FileTrust* trust) {
  struct stat info;
  if (fstat(static_cast<int>(handle), &info) != 0) return false;
  trust->regular = S_ISREG(info.st_mode);
  trust->links = static_cast<std::uint64_t>(info.st_nlink);
  trust->owner = static_cast<std::uint64_t>(info.st_uid);
  trust->ownedByUs = info.st_uid == geteuid();
  trust->othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return true;
}

RenameResult renameNoReplace(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
    return RenameResult::done;
  if (errno == EEXIST) return RenameResult::targetExists;
  // File systems without the flag: the link below does the same.
  if (errno != EINVAL && errno != ENOSYS) return RenameResult::failed;
#endif
  // A hard link fails when the new name is taken; the old one then goes.
  if (link(from, to) != 0)
    return errno == EEXIST ? RenameResult::targetExists : RenameResult::failed;
  unlink(from);
  return RenameResult::done;
}

bool removeFile(const char* path) { return unlink(path) == 0; }

bool renameReplacing(const char* from, const char* to) {
  return rename(from, to) == 0;
}

namespace {

// The copy through a buffer, where the kernel cannot copy.
bool copyThrough(Handle from, std::uint64_t fromOffset, Handle to,
                 std::uint64_t toOffset, std::uint64_t n) {
  unsigned char buffer[64 * 1024];
  while (n > 0) {
    std::size_t step =
        n < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer;
    long got = readAt(from, buffer, step, fromOffset);
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    std::size_t size = static_cast<std::size_t>(got);
    if (writeAt(to, buffer, size, toOffset) != size) return false;
    fromOffset += size;
    toOffset += size;
    n -= size;
  }
  return true;
}

// The copy of bytes that are all data, by the kernel where it can.
bool copyData(Handle from, std::uint64_t fromOffset, Handle to,
              std::uint64_t toOffset, std::uint64_t n) {
#if defined(__linux__)
  while (n > 0) {
    off64_t in = static_cast<off64_t>(fromOffset);
    off64_t onto = static_cast<off64_t>(toOffset);
    std::size_t step = n < (std::uint64_t{1} << 30)
                           ? static_cast<std::size_t>(n)
                           : std::size_t{1} << 30;
    ssize_t done = copy_file_range(static_cast<int>(from), &in,
                                   static_cast<int>(to), &onto, step, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // Not across these file systems, or not at all: the buffer does it;
      // 0 is the end of `from`, which the buffer copy reports.
      if (done == 0 || errno == EXDEV || errno == ENOSYS ||
          errno == EOPNOTSUPP || errno == EINVAL || errno == EBADF ||
          errno == ETXTBSY)
        return copyThrough(from, fromOffset, to, toOffset, n);
      return false;
    }
    fromOffset += static_cast<std::uint64_t>(done);
    toOffset += static_cast<std::uint64_t>(done);
    n -= static_cast<std::uint64_t>(done);
  }
  return true;
#else
  return copyThrough(from, fromOffset, to, toOffset, n);
#endif
}

}  // namespace

bool copyRange(Handle from, std::uint64_t fromOffset, Handle to,
               std::uint64_t toOffset, std::uint64_t n) {
  struct stat info;
  int fd = static_cast<int>(from);
  if (fstat(fd, &info) != 0) return false;
  std::uint64_t end = fromOffset + n;
  if (static_cast<std::uint64_t>(info.st_size) < end) {
    errno = EIO;  // `from` ends early
    return false;
  }
  std::uint64_t at = fromOffset;
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
  // Only the stretches that hold data: a hole stays a hole.
  while (at < end) {
    off_t data = lseek(fd, static_cast<off_t>(at), SEEK_DATA);
    if (data < 0 && errno == ENXIO) return true;  // a hole to the end
    if (data < 0) break;  // the file system cannot tell: copy it all
    if (static_cast<std::uint64_t>(data) >= end) return true;
    off_t hole = lseek(fd, data, SEEK_HOLE);
    if (hole < 0) break;
    std::uint64_t start = static_cast<std::uint64_t>(data);
    std::uint64_t stop = static_cast<std::uint64_t>(hole) < end
                             ? static_cast<std::uint64_t>(hole)
                             : end;
    if (!copyData(from, start, to, toOffset + (start - fromOffset),
                  stop - start))
      return false;
    at = stop;
  }
#endif
  return at >= end ||
         copyData(from, at, to, toOffset + (at - fromOffset), end - at);
}

bool copyAttributes(Handle from, Handle to) {
  struct stat st;
  if (fstat(static_cast<int>(from), &st) != 0) return false;
  // The owner first: changing it may clear the set-id bits the mode sets.
  // Only a privileged process may give a file away; others keep their own.
  bool owned =
      fchown(static_cast<int>(to), st.st_uid, st.st_gid) == 0 ||
      fchown(static_cast<int>(to), static_cast<uid_t>(-1), st.st_gid) == 0;
  (void)owned;  // a file the process may not give away stays its own
  return fchmod(static_cast<int>(to), st.st_mode & 07777) == 0;
}

bool copyExtendedAttributes(Handle from, Handle to, const char* skip,
                            char* failed, std::size_t room) {
#if defined(__linux__)
  int in = static_cast<int>(from), out = static_cast<int>(to);
  // The system's limits: 64 KiB of names, 64 KiB a value.
  const std::size_t size = 64 * 1024;
  char* names = static_cast<char*>(std::malloc(3 * size));
  if (!names) return false;
  char* value = names + size;
  char* present = value + size;
  std::size_t skipLength = std::strlen(skip);
  bool ok = true;
  ssize_t listed = flistxattr(in, names, size);
  if (listed < 0) ok = errno == ENOTSUP;  // none kept here, none to copy
  for (ssize_t at = 0; ok && at < listed;
       at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    const char* name = names + at;
    if (std::strncmp(name, skip, skipLength) == 0) continue;
    ssize_t n = fgetxattr(in, name, value, size);
    ssize_t has = n < 0 ? -1 : fgetxattr(out, name, present, size);
    // Set only what differs: a label the new file has already needs no
    // privilege.
    if (n >= 0 && has == n &&
        std::memcmp(value, present, static_cast<std::size_t>(n)) == 0)
      continue;
    if (n < 0 ||
        fsetxattr(out, name, value, static_cast<std::size_t>(n), 0) != 0) {
      int error = errno;
      std::snprintf(failed, room, "%s", name);
      errno = error;
      ok = false;
    }
  }
  std::free(names);
  return ok;
#else
  (void)from, (void)to, (void)skip, (void)failed, (void)room;
  return true;
#endif
}

long readAttribute(Handle handle, const char* name, char* into,
                   std::size_t room) {
#if defined(__linux__)
  ssize_t n = fgetxattr(static_cast<int>(handle), name, into, room);
  if (n < 0 && errno == ERANGE) n = static_cast<ssize_t>(room);
  return n < 0 ? -1 : static_cast<long>(n);
#else
  (void)handle, (void)name, (void)into, (void)room;
  errno = ENOTSUP;
  return -1;
#endif
}

bool writeAttribute(Handle handle, const char* name, const char* value,
                    std::size_t n) {
#if defined(__linux__)
  return fsetxattr(static_cast<int>(handle), name, value, n, 0) == 0;
#else
  (void)handle, (void)name, (void)value, (void)n;
  errno = ENOTSUP;
  return false;
#endif
}

bool removeAttribute(Handle handle, const char* name) {
#if defined(__linux__)
  return fremovexattr(static_cast<int>(handle), name) == 0;
#else
  (void)handle, (void)name;
  errno = ENOTSUP;
  return false;
#endif
}

bool noAttributes(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

bool isLink(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool resolveLinks(const char* path, char* into, std::size_t room) {
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) return false;
  std::size_t n = std::strlen(resolved);
  if (n + 1 > room) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(into, resolved, n + 1);
  return true;
}

bool followLastLinks(const char* path, char* into, std::size_t room) {
  std::size_t n = std::strlen(path);
  if (n + 1 > room) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(into, path, n + 1);
  char target[PATH_MAX];
  // As many links as the system itself follows.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(into, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    ssize_t got = readlink(into, target, sizeof target - 1);
    if (got < 0) return false;
    target[got] = '\0';
    // A relative target is read from the link's own folder.
    char* slash = std::strrchr(into, '/');
    std::size_t keep = target[0] == '/' || !slash
                           ? 0
                           : static_cast<std::size_t>(slash - into) + 1;
    if (keep + static_cast<std::size_t>(got) + 1 > room) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memcpy(into + keep, target, static_cast<std::size_t>(got) + 1);
  }
  errno = ELOOP;
  return false;
}

const char* scratchFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

int lastError() { return errno; }

const char* errorText(int error) { return std::strerror(error); }

bool createScratch(Handle* handle) {
  const char* folder = scratchFolder();
  char path[4096];
  int n = std::snprintf(path, sizeof path, "%s/tavlorn-XXXXXX", folder);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return false;
  int fd = mkstemp(path);
  if (fd < 0) return false;
  // Gone from the folder at once; the open descriptor keeps it alive.
  unlink(path);
  *handle = fd;
  return true;
}

bool programFolder(char* into, std::size_t room) {
  if (room < 2) return false;
  ssize_t n = readlink("/proc/self/exe", into, room - 1);
  if (n <= 0) return false;
  into[n] = '\0';
  char* slash = std::strrchr(into, '/');
  if (!slash) return false;
  *slash = '\0';
  return true;
}

int runProgram(const char* path, char* const* args, Handle input,
               char* messages, std::size_t room) {
  if (room > 0) messages[0] = '\0';
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input == noHandle)
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, static_cast<int>(input), 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  pid_t child;
  int started = posix_spawn(&child, path, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (started != 0) {
    close(pipeEnds[0]);
    errno = started;
    return -1;
  }
  // Read to the end, so that the child never waits on a full pipe.
  std::size_t used = 0;
  char block[4096];
  for (;;) {
    ssize_t got = read(pipeEnds[0], block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    std::size_t take = static_cast<std::size_t>(got);
    if (room > 0 && take > room - 1 - used) take = room - 1 - used;
    std::memcpy(messages + used, block, take);
    used += take;
    if (room > 0) messages[used] = '\0';
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isTerminal(Handle handle) {
  return handle >= 0 && isatty(static_cast<int>(handle)) == 1;
}

bool enableColor(Handle handle) { return isTerminal(handle); }

std::uint64_t monotonicMilliseconds() {
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

bool flushFolderOf(const char* file) {
  // No std::string here: tavlorn links this file and the C library alone.
  char folder[4096];
  const char* slash = std::strrchr(file, '/');
  std::size_t n = !slash          ? 0
                  : slash == file ? 1
                                  : static_cast<std::size_t>(slash - file);
  if (n >= sizeof folder) return false;
  if (n == 0) {
    folder[n++] = '.';
  } else {
    std::memcpy(folder, file, n);
  }
  folder[n] = '\0';
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
  close(fd);
  return ok;
}

bool lockFile(Handle handle) {
  return flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) == 0;
}

bool lockShared(Handle handle) {
  return flock(static_cast<int>(handle), LOCK_SH | LOCK_NB) == 0;
}

bool removeUnlocked(const char* path) {
  int fd = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool removed = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                 flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path) == 0;
  close(fd);
  return removed;
}

namespace {

void note(int signal) {
  if (noted == 0) noted = signal;
}

}  // namespace

void catchInterruptions() {
  struct sigaction action = {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int signal : signals) {
    struct sigaction before;
    // Ignored by whoever started the run (nohup, a background job): the
    // run ignores it too.
    if (sigaction(signal, nullptr, &before) == 0 &&
        before.sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
}

int interruption() { return noted; }

void exitProcess(int code) { std::exit(code); }

void exitProcessBySignal(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // Only a signal whose default is not to end the process gets here.
  exitProcess(128 + signal);
}

}  // namespace platform
}  // namespace tavlorn
