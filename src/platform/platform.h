// The few operating-system services the program needs, behind one narrow
// interface. Everything else in the program is the same on every platform;
// each platform has one file that implements this header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlorn {
namespace platform {

// An open file or standard stream. On POSIX systems it is a descriptor; on
// Windows a handle value. Negative means "none".
using Handle = std::intptr_t;
constexpr Handle noHandle = -1;

enum class WriteStatus {
  ok,
  peerClosed,  // the reader of a pipe went away
  failed,      // anything else: full disk, I/O error, a stream closed at start
};

enum class SeekFrom { begin, current, end };

// Prepares the process before anything is written: a closed pipe must show up
// as a write error, not kill the process, and a standard stream that was closed
// at start must keep its descriptor number reserved so no file takes it.
void prepareProcess();

// The standard streams, as text destinations. A stream that was closed at
// start yields a handle whose writes fail.
Handle standardOutput();
Handle standardError();

// Opens an existing file for reading only, untranslated, sharing it with other
// readers and writers. Fails for anything that is not readable as a file
// (missing, a directory, no permission); lastError() then tells the system's
// reason (on Windows 0 for a folder).
bool openForReading(const char* path, Handle* handle);

// Opens an existing file or stream for reading to its end, untranslated:
// anything but a folder. Unlike openForReading, a FIFO is opened as a reader
// of a pipe is, waiting for its writer.
bool openForStreaming(const char* path, Handle* handle);

// Creates or truncates a file for writing only, as a text destination, sharing
// it with other readers and writers; a new file is readable and writable by
// its owner.
bool createForWriting(const char* path, Handle* handle);

// Reads up to n bytes; returns the count read, 0 at end of file, -1 on error.
// A read that waits (a pipe, a terminal) gives up with -1 once
// catchInterruptions has noted a signal.
long readSome(Handle handle, void* buffer, std::size_t n);

// Moves the file position; returns the new position from the start of the
// file, or -1 when the file cannot seek.
std::int64_t seekFile(Handle handle, std::int64_t offset, SeekFrom from);

// Writes all n bytes to a text destination, translating line ends where the
// platform's text files want it.
WriteStatus writeAll(Handle handle, const char* data, std::size_t n);

// Closes a file; false when the close reports an error (for an output file
// this can be the first sign of a failed write).
bool closeFile(Handle handle);

// True when both paths exist and name the same file, whatever the spelling
// (links, relative forms).
bool sameFile(const char* first, const char* second);

// --- Files patched in place or built anew (binary: nothing is translated).

// Standard input, read untranslated; noHandle when it was closed at start.
Handle standardInput();

// Opens an existing regular file for reading and writing, sharing it with
// other readers and writers.
bool openForUpdate(const char* path, Handle* handle);

// Creates a file that must not exist yet, for reading and writing, that
// only its owner may read or write (it may hold another file's bytes).
bool createNew(const char* path, Handle* handle);

// Creates a file as createNew does, that only its owner may ever open, also
// where a new file would take its folder's permissions (Windows: an access
// list of the user alone, not inherited): a journal holds another file's
// bytes.
bool createPrivate(const char* path, Handle* handle);

// Gives a file that createNew made the mode any new file of the user gets:
// what the umask leaves of 0666.
bool giveUsualMode(Handle handle);

// Opens an existing regular file for reading only, but fails when the
// path's last part is a symbolic link (lastError() is ELOOP then).
bool openUnfollowed(const char* path, Handle* handle);

// True when path names something that exists (a file, a folder, a link).
bool pathExists(const char* path);

// The size of an open file; false when it has none (a pipe).
bool sizeOf(Handle handle, std::uint64_t* size);

// Reads up to n bytes at offset; returns the count, 0 past the end, -1 on
// error. The file position is not used.
long readAt(Handle handle, void* buffer, std::size_t n, std::uint64_t offset);

// The processors this process can run on; at least 1.
unsigned processorCount();

// Runs work(context, i) for every i below count at once, each on a thread
// of its own that takes no signals (the caller's thread sees them), and
// returns once every one has ended. Where no threads can be had, they run
// one after the other on the caller's thread. Each work reaches only what
// the context gives it for its own i, and what no other one writes.
void runAtOnce(unsigned count, void (*work)(void* context, unsigned i),
               void* context);

// Writes n bytes at offset and returns how many were written: n, or fewer
// when a write failed (a full disk) after that many.
std::size_t writeAt(Handle handle, const void* data, std::size_t n,
                    std::uint64_t offset);

// Makes the file exactly size bytes long: cut, or extended with zeros.
bool resizeFile(Handle handle, std::uint64_t size);

// Hands the file's data to the disk before returning.
bool flushToDisk(Handle handle);

// What stays the same for every name and handle of one file (device and
// inode, or volume and file index): two handles with the same identity are
// the same file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
};
inline bool operator==(const FileId& a, const FileId& b) {
  return a.device == b.device && a.index == b.index;
}

// The identity of an open file, or of what a path names (through links).
bool identityOf(Handle handle, FileId* id);
bool identityOfPath(const char* path, FileId* id);

// What tells a file from one made later that got the same identity after
// it was removed: its birth time in nanoseconds where the file system keeps
// one (statx's btime), and its inode generation where the system tells it.
// 0 for what is not known (always on Windows, whose file index already
// holds a sequence number that a reused record changes).
struct FileOrigin {
  std::uint64_t born = 0;
  std::uint64_t generation = 0;
};
bool originOf(Handle handle, FileOrigin* origin);

// Who can change an open file, to judge whether what it holds may be
// trusted.
struct FileTrust {
  bool regular = false;
  std::uint64_t links = 0;
  std::uint64_t owner = 0;      // the owner's user number
  bool ownedByUs = false;       // by the user the process runs as
  bool othersMayWrite = false;  // its group or everyone may write it
};
bool trustOf(Handle handle, FileTrust* trust);

enum class RenameResult {
  done,
  targetExists,  // something has the new name: nothing was renamed
  failed,
};

// Gives a file a new name in the same folder, as one step, only when the
// new name is free: never replaces what has it.
RenameResult renameNoReplace(const char* from, const char* to);

// Opens a scratch file for reading and writing that nobody else sees and
// that goes away when it is closed or the process ends.
bool createScratch(Handle* handle);

// The folder that holds the running program's own file, into `into` (room
// bytes); false when it cannot be told.
bool programFolder(char* into, std::size_t room);

// Runs the program at `path` with `args` (args[0] its name, then the
// arguments, then null) and waits for it to end. Its standard input is
// `input` (a file it reads as /dev/stdin; noHandle for none), its standard
// output goes nowhere, and what it writes to standard error is kept in
// `messages` (room bytes, always ended by a NUL; what does not fit is dropped).
// Returns its exit code, 128 + N when signal N ended it, or -1 when it
// cannot be started (lastError() says why). Where there is no such call
// (Windows), always -1.
int runProgram(const char* path, char* const* args, Handle input,
               char* messages, std::size_t room);

// Removes a file; false when it cannot.
bool removeFile(const char* path);

// Gives a file a new name in the same folder, as one step, replacing what
// has the new name; a reader sees the old file or the new, never neither.
bool renameReplacing(const char* from, const char* to);

// Copies n bytes of `from` at fromOffset into `to` at toOffset, by the
// kernel where it can (sharing the blocks on file systems that can), else
// through a buffer; false, with lastError(), when a read or a write fails
// or `from` ends early. The holes of `from` are not copied: `to` must read
// as zeros where they land (a new file, written in order, does).
bool copyRange(Handle from, std::uint64_t fromOffset, Handle to,
               std::uint64_t toOffset, std::uint64_t n);

// Gives `to` the permissions of `from`, and its owner and group where the
// process may; false when the permissions cannot be set.
bool copyAttributes(Handle from, Handle to);

// Gives `to` every extended attribute of `from` (its ACLs and security
// labels among them) but those whose names start with `skip`. False when
// one cannot be read or set: its name is then in `failed` (room bytes) and
// lastError() tells why. A file system without extended attributes has
// none to copy.
bool copyExtendedAttributes(Handle from, Handle to, const char* skip,
                            char* failed, std::size_t room);

// One extended attribute of an open file, by name: readAttribute returns the
// length of its value (cut to room bytes), or -1 when the file has none
// (lastError() tells whether the file system keeps none at all:
// noAttributes() is then true).
long readAttribute(Handle handle, const char* name, char* into,
                   std::size_t room);
bool writeAttribute(Handle handle, const char* name, const char* value,
                    std::size_t n);
bool removeAttribute(Handle handle, const char* name);
bool noAttributes(int error);

// The path with every symbolic link along it followed, into `into` (room
// bytes); false when it cannot be resolved or does not fit. Where the
// system has no such links, the path as it is.
bool resolveLinks(const char* path, char* into, std::size_t room);

// True when path itself is a symbolic link.
bool isLink(const char* path);

// The path with the symbolic links of its last part followed, into `into`
// (room bytes): what names the file itself in the folder that holds it.
// The path as it is where it names no link. False when a link cannot be
// read, they loop, or the result does not fit.
bool followLastLinks(const char* path, char* into, std::size_t room);

// True when the handle is a terminal (a console on Windows).
bool isTerminal(Handle handle);

// Makes a terminal show colour escape sequences; false where it cannot.
bool enableColor(Handle handle);

// Milliseconds on a clock that only goes forward, from some start.
std::uint64_t monotonicMilliseconds();

// The system's code for why the last call of this interface failed, taken
// right after the failure, and its own text for it ("No space left on
// device"), for messages.
int lastError();
const char* errorText(int error);

// The folder where createScratch makes its files.
const char* scratchFolder();

// Hands to the disk the name entries of the folder that holds `file` (a
// rename or removal there survives a power cut once this returns).
bool flushFolderOf(const char* file);

// Takes an exclusive lock on an open file for as long as it stays open;
// false at once when another process holds one. Every handle and every name
// of the file meet the same lock.
bool lockFile(Handle handle);

// The same, shared: others may hold it too, but not the exclusive one.
bool lockShared(Handle handle);

// Removes the regular file at path (not a link) when no process holds a
// lock on it: what a process that was killed left behind. False when there
// is no such file, or it is in use.
bool removeUnlocked(const char* path);

// From now on SIGINT, SIGTERM and SIGHUP (Ctrl-C, Ctrl-Break and closing
// the console on Windows) do not end the process but are noted, for the
// program to stop at a safe point; one that the process was started with
// ignored (nohup, a background job) stays ignored. interruption() is the
// number of the signal noted first (2 for Ctrl-C, 15 for Ctrl-Break or a
// closed console on Windows), 0 while there was none.
void catchInterruptions();
int interruption();

// Ends the process with the exit code. Does not return.
[[noreturn]] void exitProcess(int code);

// Ends the process by the signal, as it would have ended had it not been
// caught, so that the shell that started it sees so; where that cannot be
// (Windows), with the code 128 + signal. Does not return.
[[noreturn]] void exitProcessBySignal(int signal);

}  // namespace platform
}  // namespace tavlorn
