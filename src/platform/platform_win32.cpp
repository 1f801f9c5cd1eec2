// Windows implementation of the platform interface. Standard output, standard
// error and the output file are text destinations: every line feed reaches
// them as carriage return and line feed. The input is read untranslated.
#include <cstdlib>
#include <cstring>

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
  // Shared for deletion too: a journal is removed while it is still open
  // and locked, and goes when it is closed.
  HANDLE file = CreateFileA(
      path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
  if (openShared(path, GENERIC_READ, OPEN_EXISTING, handle)) return true;
  DWORD attributes = GetFileAttributesA(path);
  // No system error: the path names something that is not a file.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    SetLastError(0);
  return false;
}

bool openForStreaming(const char* path, Handle* handle) {
  return openForReading(path, handle);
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
  if (handle == noHandle) {
    // A stream closed at start: the cause a message names.
    SetLastError(ERROR_INVALID_HANDLE);
    return WriteStatus::failed;
  }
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

Handle standardInput() { return standardHandle(STD_INPUT_HANDLE); }

bool openForUpdate(const char* path, Handle* handle) {
  if (!openShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, handle))
    return false;
  if (GetFileType(toWin(*handle)) != FILE_TYPE_DISK) {
    CloseHandle(toWin(*handle));
    return false;
  }
  return true;
}

// A new file takes the folder's permissions here, as the file it replaces
// most likely did.
bool createNew(const char* path, Handle* handle) {
  return openShared(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, handle);
}

bool createPrivate(const char* path, Handle* handle) {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  // TOKEN_USER and the SID it points into, which follows it.
  union {
    TOKEN_USER user;
    char room[256];
  } owner;
  DWORD n = 0;
  BOOL known = GetTokenInformation(token, TokenUser, &owner, sizeof owner, &n);
  CloseHandle(token);
  if (!known) return false;
  union {
    ACL acl;
    char room[256];
  } list;
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeAcl(&list.acl, sizeof list, ACL_REVISION) ||
      !AddAccessAllowedAce(&list.acl, ACL_REVISION, FILE_ALL_ACCESS,
                           owner.user.User.Sid) ||
      !InitializeSecurityDescriptor(&descriptor,
                                    SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, &list.acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED,
                                    SE_DACL_PROTECTED))
    return false;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
  HANDLE file =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  *handle = fromWin(file);
  return true;
}

bool giveUsualMode(Handle) { return true; }

bool openUnfollowed(const char* path, Handle* handle) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return false;
  }
  if (!openShared(path, GENERIC_READ, OPEN_EXISTING, handle)) return false;
  if (GetFileType(toWin(*handle)) != FILE_TYPE_DISK) {
    CloseHandle(toWin(*handle));
    return false;
  }
  return true;
}

bool pathExists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool sizeOf(Handle handle, std::uint64_t* size) {
  LARGE_INTEGER value;
  if (GetFileType(toWin(handle)) != FILE_TYPE_DISK ||
      !GetFileSizeEx(toWin(handle), &value))
    return false;
  *size = static_cast<std::uint64_t>(value.QuadPart);
  return true;
}

namespace {

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position = {};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

}  // namespace

long readAt(Handle handle, void* buffer, std::size_t n, std::uint64_t offset) {
  OVERLAPPED position = at(offset);
  DWORD got = 0;
  if (!ReadFile(toWin(handle), buffer, static_cast<DWORD>(n), &got, &position))
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return static_cast<long>(got);
}

// One processor's worth: the works run one after the other.
unsigned processorCount() { return 1; }

void runAtOnce(unsigned count, void (*work)(void* context, unsigned i),
               void* context) {
  for (unsigned i = 0; i < count; ++i) work(context, i);
}

std::size_t writeAt(Handle handle, const void* data, std::size_t n,
                    std::uint64_t offset) {
  const char* p = static_cast<const char*>(data);
  std::size_t written = 0;
  while (written < n) {
    OVERLAPPED position = at(offset + written);
    DWORD done = 0;
    // One call writes at most a DWORD's worth; a write of nothing would
    // repeat for ever.
    DWORD piece =
        n - written > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n - written);
    if (!WriteFile(toWin(handle), p + written, piece, &done, &position) ||
        done == 0)
      break;
    written += done;
  }
  return written;
}

bool resizeFile(Handle handle, std::uint64_t size) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(toWin(handle), distance, NULL, FILE_BEGIN) &&
         SetEndOfFile(toWin(handle));
}

bool flushToDisk(Handle handle) { return FlushFileBuffers(toWin(handle)); }

namespace {

void toFileId(const BY_HANDLE_FILE_INFORMATION& info, FileId* id) {
  id->device = info.dwVolumeSerialNumber;
  id->index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
              info.nFileIndexLow;
}

}  // namespace

bool identityOf(Handle handle, FileId* id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(toWin(handle), &info)) return false;
  toFileId(info, id);
  return true;
}

bool identityOfPath(const char* path, FileId* id) {
  HANDLE file = CreateFileA(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool known = identityOf(fromWin(file), id);
  CloseHandle(file);
  return known;
}

// The file index of NTFS carries a sequence number that grows each time
// its record is reused, so the identity itself tells a later file apart;
// creation times can be set by anyone and are not asked.
bool originOf(Handle, FileOrigin* origin) {
  *origin = FileOrigin();
  return true;
}

// Windows keeps who may write a file in its access list, which a new file
// takes from its folder; the links are what can be told here.
bool trustOf(Handle handle, FileTrust* trust) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(toWin(handle), &info)) return false;
  trust->regular = GetFileType(toWin(handle)) == FILE_TYPE_DISK &&
                   !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  trust->links = info.nNumberOfLinks;
  trust->owner = 0;
  trust->ownedByUs = true;
  trust->othersMayWrite = false;
  return true;
}

RenameResult renameNoReplace(const char* from, const char* to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
  if (MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH)) return RenameResult::done;
  DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
             ? RenameResult::targetExists
             : RenameResult::failed;
}

bool removeFile(const char* path) { return DeleteFileA(path); }

bool renameReplacing(const char* from, const char* to) {
  return MoveFileExA(from, to,
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool copyRange(Handle from, std::uint64_t fromOffset, Handle to,
               std::uint64_t toOffset, std::uint64_t n) {
  unsigned char buffer[64 * 1024];
  while (n > 0) {
    std::size_t step =
        n < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer;
    long got = readAt(from, buffer, step, fromOffset);
    if (got <= 0) {
      if (got == 0) SetLastError(ERROR_HANDLE_EOF);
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

// A new file in the folder takes the folder's permissions, as the file it
// replaces most likely did.
bool copyAttributes(Handle, Handle) { return true; }

// Extended attributes of the POSIX kind are not kept here.
bool copyExtendedAttributes(Handle, Handle, const char*, char*, std::size_t) {
  return true;
}

long readAttribute(Handle, const char*, char*, std::size_t) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

bool writeAttribute(Handle, const char*, const char*, std::size_t) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

bool removeAttribute(Handle, const char*) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

bool noAttributes(int error) { return error == ERROR_NOT_SUPPORTED; }

bool isLink(const char*) { return false; }

bool followLastLinks(const char* path, char* into, std::size_t room) {
  return resolveLinks(path, into, room);
}

bool resolveLinks(const char* path, char* into, std::size_t room) {
  std::size_t n = std::strlen(path);
  if (n + 1 > room) return false;
  std::memcpy(into, path, n + 1);
  return true;
}

bool programFolder(char*, std::size_t) {
  // Only tavlorn-edit asks, which the Windows build leaves out.
  return false;
}

int runProgram(const char*, char* const*, Handle, char* messages,
               std::size_t room) {
  if (room > 0) messages[0] = '\0';
  return -1;
}

const char* scratchFolder() {
  // The system's answer does not change during a run.
  static char folder[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n > MAX_PATH) folder[0] = '\0';
  return folder;
}

int lastError() { return static_cast<int>(GetLastError()); }

const char* errorText(int error) {
  // One text at a time is all a message needs.
  static char text[256];
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
      static_cast<DWORD>(error), 0, text, sizeof text, NULL);
  // Without the line end and the full stop Windows ends its texts with.
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' ||
                   text[n - 1] == '.' || text[n - 1] == ' '))
    --n;
  text[n] = '\0';
  return n ? text : "unknown error";
}

bool createScratch(Handle* handle) {
  const char* folder = scratchFolder();
  char path[MAX_PATH + 1];
  if (!*folder || !GetTempFileNameA(folder, "tav", 0, path)) return false;
  HANDLE file =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  *handle = fromWin(file);
  return true;
}

bool isTerminal(Handle handle) {
  DWORD mode;
  return handle != noHandle && GetConsoleMode(toWin(handle), &mode);
}

bool enableColor(Handle handle) {
  DWORD mode;
  if (handle == noHandle || !GetConsoleMode(toWin(handle), &mode)) return false;
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
  return SetConsoleMode(toWin(handle),
                        mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::uint64_t monotonicMilliseconds() { return GetTickCount64(); }

bool flushFolderOf(const char*) {
  // Renames are written through (MOVEFILE_WRITE_THROUGH); a folder has no
  // handle to flush here.
  return true;
}

bool lockFile(Handle handle) {
  OVERLAPPED whole = {};
  return LockFileEx(toWin(handle),
                    LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                    MAXDWORD, MAXDWORD, &whole) != 0;
}

bool lockShared(Handle handle) {
  OVERLAPPED whole = {};
  return LockFileEx(toWin(handle), LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole) != 0;
}

bool removeUnlocked(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return false;
  Handle handle;
  if (!openShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, &handle))
    return false;
  bool removed = lockFile(handle) && DeleteFileA(path);
  CloseHandle(toWin(handle));
  return removed;
}

namespace {

// The console event noted first, as a signal number; written by the
// handler's thread only.
volatile LONG noted = 0;

BOOL WINAPI note(DWORD event) {
  LONG signal = event == CTRL_C_EVENT ? 2 : 15;
  InterlockedCompareExchange(&noted, signal, 0);
  // Closing the console ends the process once this returns: give the run
  // the moment it needs to stop safely.
  if (event == CTRL_CLOSE_EVENT) Sleep(5000);
  return TRUE;
}

}  // namespace

void catchInterruptions() { SetConsoleCtrlHandler(note, TRUE); }

int interruption() { return static_cast<int>(noted); }

void exitProcess(int code) { std::exit(code); }

// No signal ends a process here; the code says which one stopped it.
void exitProcessBySignal(int signal) { exitProcess(128 + signal); }

}  // namespace platform
}  // namespace tavlorn
