/*
 * Writes a journal front to back through one block-sized buffer. startJournal creates and locks
 * the file and queues the header, journalRange queues copies of old bytes, and finishJournal
 * writes out the rest, then the trailer. The JournalWriter carries position, hash and record count
 * between these calls, so they must run in that order. An open handle marks a journal still to be
 * committed, dropped or released.
 */
#include "patch/journal.h"

#include <cstring>

#include "patch/journal_format.h"
#include "patch/staged_name.h"

namespace tavlorn {

namespace {

// Each call folds one block into the hash, so block boundaries are part of the result.
// JournalReader hashes in journalBlock steps from the start: only the last block, flushed by
// finishJournal, may be shorter.
bool flushBuffer(JournalWriter& j) {
  if (j.used == 0) return true;
  j.hash = combineJournalHash(j.hash, j.buffer, j.used);
  if (platform::writeAt(j.handle, j.buffer, j.used, j.written) != j.used) {
    j.error = platform::lastError();
    return false;
  }
  j.written += j.used;
  j.used = 0;
  return true;
}

bool append(JournalWriter& j, const void* data, std::size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  while (n > 0) {
    std::size_t room = journalBlock - j.used;
    std::size_t step = n < room ? n : room;
    std::memcpy(j.buffer + j.used, p, step);
    j.used += step;
    p += step;
    n -= step;
    if (j.used == journalBlock && !flushBuffer(j)) return false;
  }
  return true;
}

}  // namespace

void startJournalWriter(JournalWriter& j) {
  releaseJournal(j);
  j.name.clear();
  j.used = 0;
  j.written = j.hash = j.records = 0;
  j.error = 0;
}

void releaseJournal(JournalWriter& j) {
  if (j.handle == platform::noHandle) return;
  platform::closeFile(j.handle);
  j.handle = platform::noHandle;
}

std::string journalName(const char* file) {
  // Beside the file itself, whichever link led to it.
  char target[4096];
  const char* named =
      platform::followLastLinks(file, target, sizeof target) ? target : file;
  return siblingName(named, ".tavlorn-journal");
}

bool startJournal(JournalWriter& j, const std::string& name,
                  const JournalSubject& subject) {
  j.name = name;
  j.used = 0;
  j.written = j.hash = j.records = 0;
  j.error = 0;
  if (!platform::createPrivate(j.name.c_str(), &j.handle)) {
    j.error = platform::lastError();
    // With no handle, a later dropJournal does nothing and spares a file that already had this
    // name.
    j.handle = platform::noHandle;
    return false;
  }
  // For a run of an older version, which knows only this lock.
  if (!platform::lockFile(j.handle)) {
    j.error = platform::lastError();
    dropJournal(j);
    return false;
  }
  JournalHeader header = {};
  std::memcpy(header.magic, journalMagic, sizeof journalMagic);
  header.version = journalVersion;
  header.device = subject.id.device;
  header.index = subject.id.index;
  header.born = subject.origin.born;
  header.generation = subject.origin.generation;
  header.oldSize = subject.oldSize;
  header.newSize = subject.newSize;
  // This only fills the buffer: until a block is full or finishJournal runs, the file stays empty,
  // which walkJournal judges as cutShort.
  return append(j, &header, sizeof header);
}

bool journalRange(JournalWriter& j, platform::Handle file, std::uint64_t offset,
                  std::uint64_t length) {
  // Each step becomes a record of its own: 100000 bytes give one of 65536 and one of 34464.
  while (length > 0) {
    std::size_t step =
        length < journalBlock ? static_cast<std::size_t>(length) : journalBlock;
    long got = platform::readAt(file, j.spare, step, offset);
    if (got != static_cast<long>(step)) {
      // A short read is no system error, so it leaves 0 as the reason.
      j.error = got < 0 ? platform::lastError() : 0;
      return false;
    }
    JournalRecordHead head = {offset, step};
    if (!append(j, &head, sizeof head) || !append(j, j.spare, step))
      return false;
    ++j.records;
    offset += step;
    length -= step;
  }
  return true;
}

bool finishJournal(JournalWriter& j) {
  if (!flushBuffer(j)) return false;
  // The trailer bypasses the buffer, as its hash covers only what comes before it.
  JournalTrailer trailer = {j.records, j.hash, {}};
  std::memcpy(trailer.magic, journalEndMagic, sizeof journalEndMagic);
  if (platform::writeAt(j.handle, &trailer, sizeof trailer, j.written) !=
          sizeof trailer ||
      !platform::flushToDisk(j.handle) ||
      !platform::flushFolderOf(j.name.c_str())) {
    j.error = platform::lastError();
    return false;
  }
  return true;
}

JournalCommit commitJournal(JournalWriter& j) {
  if (!platform::removeFile(j.name.c_str())) {
    j.error = platform::lastError();
    return JournalCommit::kept;
  }
  // Closed only once the name is gone, since undoUncommitted reads a kept journal through this
  // handle.
  platform::closeFile(j.handle);
  j.handle = platform::noHandle;
  if (platform::flushFolderOf(j.name.c_str())) return JournalCommit::done;
  j.error = platform::lastError();
  return JournalCommit::unflushed;
}

void dropJournal(JournalWriter& j) {
  if (j.handle == platform::noHandle) return;
  platform::removeFile(j.name.c_str());
  platform::closeFile(j.handle);
  j.handle = platform::noHandle;
}

}  // namespace tavlorn
