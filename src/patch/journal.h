// The rollback journal of an in-place patch, so that an interrupted patch
// (a kill, a crash, a power cut, a full disk) leaves FILE as it was or as
// the patch makes it, never a mix.
//
// Before the first byte of FILE changes, the old bytes of every range the
// patch overwrites, FILE's identity and its size before are written to the
// journal beside FILE ("NAME.tavlorn-journal") and flushed to the disk with
// the folder. FILE is then written and flushed; removing the journal (and
// flushing the folder) is the commit. A journal found later is played back:
// FILE gets its old size and bytes again. The patch holds a lock on its
// journal while it runs, so that no other run plays back a patch that is
// still going on.
//
// Layout: a header (magic, version, FILE's identity, its size before and
// after), records (offset, length, the old bytes) and a trailer (the count
// of records and a hash of all before it). A journal without its whole
// trailer, or whose hash does not match, was cut short while it was being
// written, before FILE was touched, and is only removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tavlorn {

constexpr std::size_t journalBlock = 64 * 1024;

struct JournalWriter {
  platform::Handle handle = platform::noHandle;
  std::string name;
  unsigned char buffer[journalBlock];
  std::size_t used = 0;
  std::uint64_t written = 0;  // bytes out of the buffer so far
  std::uint64_t hash = 0;
  std::uint64_t records = 0;
  int error = 0;  // the system's reason for a failure
};

// The journal's name for FILE, within the name limit.
std::string journalName(const char* file);

// Creates FILE's journal (it must not exist), locks it and writes its
// header.
bool startJournal(JournalWriter& journal, const char* file,
                  const platform::FileId& id, std::uint64_t oldSize,
                  std::uint64_t newSize);

// Adds the bytes [offset, offset + length) of FILE as they are now.
bool journalRange(JournalWriter& journal, platform::Handle file,
                  std::uint64_t offset, std::uint64_t length);

// Writes the trailer and flushes the journal and its folder: from here on
// FILE may change.
bool finishJournal(JournalWriter& journal, const char* file);

// The commit: removes the journal and flushes the folder.
bool commitJournal(JournalWriter& journal, const char* file);

// Drops a journal that was never finished (FILE untouched).
void dropJournal(JournalWriter& journal);

enum class Recovery {
  nothing,    // no journal
  restored,   // FILE has its old bytes and size again; the journal is gone
  cutShort,   // the journal was never finished: removed, FILE untouched
  otherFile,  // the journal is of another file (or FILE is gone): left
  busy,       // another run holds the journal: its patch is going on
  failed,     // playing it back failed; the journal is left (error says why)
};

struct RecoveryResult {
  Recovery what = Recovery::nothing;
  int error = 0;
};

// Plays back FILE's journal, if there is one: every range, then the old
// size, then a flush, then the journal removed and the folder flushed.
// `journal`, when open, is this run's own, locked already.
RecoveryResult recoverFile(const char* file, platform::Handle journal);

}  // namespace tavlorn
