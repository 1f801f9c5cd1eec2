// Windows implementation of the platform interface. Standard output, standard
// error and the output file are text destinations: every line feed reaches
// them as carriage return and line feed. The input is read untranslated.
#include <cstdlib>

#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tavlorn {
namespace platform {

namespace {

HANDLE toWin(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle fromWin(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

Handle standardHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle == NULL || handle == INVALID_HANDLE_VALUE) return noHandle;
  return fromWin(handle);
}

// Opens path sharing it with other readers and writers, as every file of the
// run is opened.
bool openShared(const char* path, DWORD access, DWORD disposition,
                Handle* handle) {
  HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  *handle = fromWin(file);
  return true;
}

WriteStatus writeRaw(HANDLE handle, const char* data, DWORD n) {
  while (n > 0) {
    DWORD done = 0;
    if (!WriteFile(handle, data, n, &done, NULL)) {
      DWORD error = GetLastError();
      // The reader of a pipe went away, however the system words it.
      bool peerGone = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
                      error == ERROR_PIPE_NOT_CONNECTED;
      return peerGone ? WriteStatus::peerClosed : WriteStatus::failed;
    }
    data += done;
    n -= done;
  }
  return WriteStatus::ok;
}

}  // namespace

void prepareProcess() {}

Handle standardOutput() { return standardHandle(STD_OUTPUT_HANDLE); }
Handle standardError() { return standardHandle(STD_ERROR_HANDLE); }

bool openForReading(const char* path, Handle* handle) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  return openShared(path, GENERIC_READ, OPEN_EXISTING, handle);
}

bool createForWriting(const char* path, Handle* handle) {
  return openShared(path, GENERIC_WRITE, CREATE_ALWAYS, handle);
}

long readSome(Handle handle, void* buffer, std::size_t n) {
  DWORD got = 0;
  if (!ReadFile(toWin(handle), buffer, static_cast<DWORD>(n), &got, NULL))
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  return static_cast<long>(got);
}

std::int64_t seekFile(Handle handle, std::int64_t offset, SeekFrom from) {
  DWORD method = from == SeekFrom::begin     ? FILE_BEGIN
                 : from == SeekFrom::current ? FILE_CURRENT
                                             : FILE_END;
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  if (GetFileType(toWin(handle)) != FILE_TYPE_DISK ||
      !SetFilePointerEx(toWin(handle), distance, &result, method))
    return -1;
  return result.QuadPart;
}

WriteStatus writeAll(Handle handle, const char* data, std::size_t n) {
  if (handle == noHandle) return WriteStatus::failed;
  // Text mode: translate each line feed into the platform's line end, in
  // blocks large enough that a dump line still leaves in one write.
  char block[16 * 1024];
  std::size_t used = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (used + 2 > sizeof block) {
      WriteStatus status =
          writeRaw(toWin(handle), block, static_cast<DWORD>(used));
      if (status != WriteStatus::ok) return status;
      used = 0;
    }
    if (data[i] == '\n') block[used++] = '\r';
    block[used++] = data[i];
  }
  return writeRaw(toWin(handle), block, static_cast<DWORD>(used));
}

bool closeFile(Handle handle) { return CloseHandle(toWin(handle)) != 0; }

bool sameFile(const char* first, const char* second) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const char* paths[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    HANDLE file = CreateFileA(
        paths[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    BOOL known = GetFileInformationByHandle(file, &info[i]);
    CloseHandle(file);
    if (!known) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

void exitProcess(int code) { std::exit(code); }

}  // namespace platform
}  // namespace tavlorn
