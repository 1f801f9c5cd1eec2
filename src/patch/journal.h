// The rollback journal of an in-place patch, so that an interrupted patch
// (a kill, a crash, a power cut, a full disk) leaves FILE as it was or as
// the patch makes it, never a mix.
//
// Before the first byte of FILE changes, the old bytes of every range the
// patch overwrites, FILE's identity and its size before and after are
// written to the journal beside the file FILE names ("NAME.tavlorn-journal",
// beside the target of a symbolic link) and flushed to the disk with the
// folder. A FILE with several hard links also carries the journal's path in
// an extended attribute, so that a run through any of its names finds it.
// FILE is then written and flushed; removing the journal (and flushing the
// folder) is the commit. A journal found later is played back: FILE gets
// its old size and bytes again.
//
// Invariants:
//   1. FILE changes only while its journal is whole on the disk.
//   2. Every run that writes FILE or plays its journal back holds FILE's
//      lock from before it reads FILE to after its commit, so no two runs
//      mix and no journal is played back while its patch goes on.
//   3. A journal is played back only when it is provably FILE's: a regular
//      file, not a link, with one name, owned by the user running or by
//      FILE's owner, writable by nobody else; its header names FILE's
//      identity and origin (see FileOrigin); FILE is at the journal's old
//      or new size; every record lies within the old size; its hash holds.
//   4. Journal files are readable by their owner alone.
//
// Layout: a header (magic, version, FILE's identity and origin, its size
// before and after), records (offset, length, the old bytes) and a trailer
// (the count of records and a hash of all before it). A journal without its
// trailer was cut short while it was being written, before FILE was
// touched, and is only removed. Anything else that is not provably FILE's
// whole journal is left as it is, for a person to judge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tavlorn {

constexpr std::size_t journalBlock = 64 * 1024;

// The extended attribute that names the journal of a FILE with several
// hard links.
constexpr char journalAttribute[] = "user.tavlorn.journal";

// What is written to a journal, and the work space for reading one back.
struct JournalWriter {
  platform::Handle handle = platform::noHandle;
  std::string name;
  unsigned char buffer[journalBlock];
  unsigned char spare[journalBlock];
  std::size_t used = 0;
  std::uint64_t written = 0;  // bytes out of the buffer so far
  std::uint64_t hash = 0;
  std::uint64_t records = 0;
  int error = 0;  // the system's reason for a failure
};

// What a journal's header says of its FILE.
struct JournalSubject {
  platform::FileId id;
  platform::FileOrigin origin;
  std::uint64_t oldSize = 0, newSize = 0;
};

// Forgets the journal of an earlier run (released if it is still open):
// nothing written. The buffers are not cleared: each use writes them before
// it reads them.
void startJournalWriter(JournalWriter& journal);

// Closes a journal still open at the end of a run, leaving it where it is:
// only a run that stopped between starting the journal and its commit or
// drop gets here, and the next run on FILE judges what it left.
void releaseJournal(JournalWriter& journal);

// The journal's name beside FILE (beside the file its symbolic links lead
// to), within the name limit.
std::string journalName(const char* file);

// Creates the journal `name` (it must not exist), locks it and writes its
// header.
bool startJournal(JournalWriter& journal, const std::string& name,
                  const JournalSubject& subject);

// Adds the bytes [offset, offset + length) of FILE as they are now.
bool journalRange(JournalWriter& journal, platform::Handle file,
                  std::uint64_t offset, std::uint64_t length);

// Writes the trailer and flushes the journal and its folder: from here on
// FILE may change.
bool finishJournal(JournalWriter& journal);

// How the commit went.
enum class JournalCommit {
  done,       // the journal is gone, and so on the disk
  kept,       // it could not be removed: the patch is not committed
  unflushed,  // removed, but its folder could not be flushed to the disk
};

// The commit: removes the journal and flushes the folder; journal.error
// holds the system's reason when it is not done. A journal kept stays open,
// for undoUncommitted.
JournalCommit commitJournal(JournalWriter& journal);

// Drops a journal that was never finished (FILE untouched).
void dropJournal(JournalWriter& journal);

enum class JournalState {
  none,          // no journal
  cutShort,      // never finished, so FILE was never touched
  whole,         // FILE's, whole: FILE may hold part of its patch
  untrusted,     // not provably this run's to trust (reason says why)
  otherVersion,  // of another version of the program
  damaged,       // not a journal, or one whose contents do not hold
  otherFile,     // of another file, or of a FILE that is gone
  otherSize,     // FILE is neither at its old nor at its new size
  busy,          // another run holds it: its patch is going on
  failed,        // it cannot be read (error says why)
};

struct FoundJournal {
  JournalState state = JournalState::none;
  std::string name;
  platform::Handle handle = platform::noHandle;
  std::uint64_t size = 0;
  JournalSubject subject;
  const char* reason = "";  // for untrusted and damaged
  int error = 0;
  bool staleMark = false;  // FILE names a journal that is gone or not its
};

// Looks for FILE's journal, by its extended attribute and beside it, and
// judges it. `handle` is FILE's, locked by the caller, or noHandle when
// FILE is gone. Reads the journal whole to check it, with `space`'s
// buffers; leaves it open in `found.handle` (closeJournal closes it).
void findJournal(FoundJournal& found, const char* file, platform::Handle handle,
                 JournalWriter& space);

// Plays a whole journal back into FILE (open and locked): the old size,
// every range, a flush; then removes the journal and flushes the folder.
bool playBack(FoundJournal& found, platform::Handle file, JournalWriter& space);

// Removes a journal that was cut short.
void removeCutShort(FoundJournal& found);

void closeJournal(FoundJournal& found);

// Puts FILE back from this run's own journal, after a failure on the way.
bool rollBack(JournalWriter& journal, platform::Handle file,
              const JournalSubject& subject);

// Puts FILE back from this run's own journal when the commit could not
// remove it: the journal stays, and a later run that plays it back finds
// FILE as it already is.
bool undoUncommitted(JournalWriter& journal, platform::Handle file,
                     const JournalSubject& subject);

}  // namespace tavlorn
