// Finding a journal, judging whether it is FILE's, and playing it back.
#include <cstring>

#include "patch/journal.h"
#include "patch/journal_format.h"

namespace tavlorn {

namespace {

// Reads a journal in order, block by block, as it was written, into the
// buffers of a JournalWriter that is not writing.
struct JournalReader {
  platform::Handle handle;
  std::uint64_t size;  // of what comes before the trailer
  std::uint64_t at = 0;
  unsigned char* block;
  std::size_t have = 0, used = 0;
  std::uint64_t hash = 0;
  bool failed = false;
};

bool readExactly(JournalReader& r, void* into, std::size_t n) {
  unsigned char* p = static_cast<unsigned char*>(into);
  while (n > 0) {
    if (r.used == r.have) {
      std::uint64_t left = r.size - r.at;
      if (left == 0) return false;
      std::size_t want =
          left < journalBlock ? static_cast<std::size_t>(left) : journalBlock;
      if (platform::readAt(r.handle, r.block, want, r.at) !=
          static_cast<long>(want)) {
        r.failed = true;
        return false;
      }
      r.hash = combineJournalHash(r.hash, r.block, want);
      r.at += want;
      r.have = want;
      r.used = 0;
    }
    std::size_t step = r.have - r.used < n ? r.have - r.used : n;
    std::memcpy(p, r.block + r.used, step);
    r.used += step;
    p += step;
    n -= step;
  }
  return true;
}

void judge(FoundJournal& found, JournalState state, const char* reason) {
  found.state = state;
  found.reason = reason;
}

// Reads the header, then every record, and checks the trailer; with
// `file` open, writes each record back into it. Leaves found.state as
// whole, or as what is wrong.
void walkJournal(FoundJournal& found, platform::Handle file,
                 JournalWriter& space) {
  const std::uint64_t size = found.size;
  JournalHeader header;
  JournalTrailer trailer;
  found.state = JournalState::whole;
  if (size < sizeof header) {
    // Cut short in its header; anything else there is no journal.
    long got = platform::readAt(found.handle, space.buffer, sizeof header, 0);
    std::size_t n = got < 0 ? 0 : static_cast<std::size_t>(got);
    if (n > sizeof journalMagic) n = sizeof journalMagic;
    if (std::memcmp(space.buffer, journalMagic, n) == 0)
      judge(found, JournalState::cutShort, "");
    else
      judge(found, JournalState::damaged, "it is not a journal");
    return;
  }
  JournalReader r;
  r.handle = found.handle;
  r.size = size >= sizeof header + sizeof trailer ? size - sizeof trailer
                                                  : sizeof header;
  r.block = space.buffer;
  if (!readExactly(r, &header, sizeof header)) {
    found.state = JournalState::failed;
    found.error = platform::lastError();
    return;
  }
  if (std::memcmp(header.magic, journalMagic, sizeof journalMagic) != 0) {
    judge(found, JournalState::damaged, "it is not a journal");
    return;
  }
  if (header.version != journalVersion) {
    judge(found, JournalState::otherVersion, "");
    return;
  }
  found.subject.id = {header.device, header.index};
  found.subject.origin.born = header.born;
  found.subject.origin.generation = header.generation;
  found.subject.oldSize = header.oldSize;
  found.subject.newSize = header.newSize;
  // The trailer is written last: without it, FILE was never touched.
  if (size < sizeof header + sizeof trailer ||
      platform::readAt(found.handle, &trailer, sizeof trailer,
                       size - sizeof trailer) !=
          static_cast<long>(sizeof trailer) ||
      std::memcmp(trailer.magic, journalEndMagic, sizeof journalEndMagic) !=
          0) {
    judge(found, JournalState::cutShort, "");
    return;
  }
  std::uint64_t records = 0, kept = 0;
  bool cut = false;  // a record ends before its length
  while (!cut && (r.at < r.size || r.used < r.have)) {
    JournalRecordHead head;
    if (!readExactly(r, &head, sizeof head)) {
      cut = true;
      break;
    }
    // Only old bytes of FILE are ever kept: a record past its old size is
    // none that this program wrote.
    if (head.offset > header.oldSize ||
        head.length > header.oldSize - head.offset) {
      judge(found, JournalState::damaged, "a record lies outside the file");
      return;
    }
    for (std::uint64_t done = 0; done < head.length;) {
      std::uint64_t left = head.length - done;
      std::size_t step =
          left < journalBlock ? static_cast<std::size_t>(left) : journalBlock;
      if (!readExactly(r, space.spare, step)) {
        cut = true;
        break;
      }
      if (file != platform::noHandle &&
          platform::writeAt(file, space.spare, step, head.offset + done) !=
              step) {
        found.state = JournalState::failed;
        found.error = platform::lastError();
        return;
      }
      done += step;
    }
    kept += head.length;
    ++records;
  }
  if (r.failed) {
    found.state = JournalState::failed;
    found.error = platform::lastError();
  } else if (cut || trailer.records != records || trailer.hash != r.hash) {
    judge(found, JournalState::damaged, "its checksum does not match");
  } else if (header.oldSize > header.newSize &&
             kept < header.oldSize - header.newSize) {
    // A patch that cuts FILE keeps every byte it cuts off.
    judge(found, JournalState::damaged, "it lacks the bytes the patch cut off");
  }
}

// Opens the journal at found.name, if there is one, and judges who may have
// written it.
void openJournal(FoundJournal& found, const platform::FileTrust* file) {
  if (!platform::openUnfollowed(found.name.c_str(), &found.handle)) {
    found.handle = platform::noHandle;
    found.error = platform::lastError();
    if (!platform::pathExists(found.name.c_str()))
      found.state = JournalState::none;
    else if (platform::isLink(found.name.c_str()))
      judge(found, JournalState::untrusted, "it is a symbolic link");
    else
      found.state = JournalState::failed;
    return;
  }
  platform::FileTrust trust;
  if (!platform::trustOf(found.handle, &trust)) {
    found.state = JournalState::failed;
    found.error = platform::lastError();
  } else if (!trust.regular) {
    judge(found, JournalState::untrusted, "it is not a regular file");
  } else if (trust.links != 1) {
    judge(found, JournalState::untrusted, "it has other names");
  } else if (!trust.ownedByUs && !(file && trust.owner == file->owner)) {
    judge(found, JournalState::untrusted,
          "it belongs to neither you nor the file's owner");
  } else if (trust.othersMayWrite) {
    judge(found, JournalState::untrusted, "others may write it");
  } else if (!platform::sizeOf(found.handle, &found.size)) {
    found.state = JournalState::failed;
    found.error = platform::lastError();
  } else {
    found.state = JournalState::whole;
  }
}

bool sameOrigin(const platform::FileOrigin& a, const platform::FileOrigin& b) {
  // What either side does not know cannot tell the two apart.
  return (!a.born || !b.born || a.born == b.born) &&
         (!a.generation || !b.generation || a.generation == b.generation);
}

// Judges the journal at found.name as FILE's.
void judgeJournal(FoundJournal& found, platform::Handle handle,
                  JournalWriter& space) {
  platform::FileTrust fileTrust;
  bool known =
      handle != platform::noHandle && platform::trustOf(handle, &fileTrust);
  openJournal(found, known ? &fileTrust : nullptr);
  if (found.state != JournalState::whole) return;
  // A run of an older version locks only its journal.
  if (!platform::lockFile(found.handle)) {
    found.state = JournalState::busy;
    return;
  }
  walkJournal(found, platform::noHandle, space);
  if (found.state != JournalState::whole) return;
  platform::FileId id;
  platform::FileOrigin origin;
  std::uint64_t size = 0;
  if (handle == platform::noHandle || !platform::identityOf(handle, &id) ||
      !platform::originOf(handle, &origin) ||
      !platform::sizeOf(handle, &size) || !(id == found.subject.id) ||
      !sameOrigin(origin, found.subject.origin)) {
    found.state = JournalState::otherFile;
  } else if (size != found.subject.oldSize && size != found.subject.newSize) {
    found.state = JournalState::otherSize;
  }
}

}  // namespace

void findJournal(FoundJournal& found, const char* file, platform::Handle handle,
                 JournalWriter& space) {
  found = FoundJournal();
  // The journal a FILE with several names carries the path of.
  char marked[4096];
  long n = handle == platform::noHandle
               ? -1
               : platform::readAttribute(handle, journalAttribute, marked,
                                         sizeof marked - 1);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof marked - 1) {
    marked[n] = '\0';
    found.name = marked;
    judgeJournal(found, handle, space);
    // One that is gone, or is another file's, was left by a patch that
    // ended: the journal beside FILE may still be its own.
    if (found.state != JournalState::none &&
        found.state != JournalState::otherFile)
      return;
    closeJournal(found);
    found = FoundJournal();
    found.staleMark = true;
  }
  found.name = journalName(file);
  judgeJournal(found, handle, space);
}

namespace {

// FILE's old size and bytes from the journal, flushed to the disk; the
// journal stays.
bool restoreFrom(FoundJournal& found, platform::Handle file,
                 JournalWriter& space) {
  // The old size first, so that bytes cut off have their place again.
  if (!platform::resizeFile(file, found.subject.oldSize)) {
    found.error = platform::lastError();
    return false;
  }
  walkJournal(found, file, space);
  if (found.state != JournalState::whole) return false;
  if (!platform::flushToDisk(file)) {
    found.error = platform::lastError();
    return false;
  }
  return true;
}

}  // namespace

bool playBack(FoundJournal& found, platform::Handle file,
              JournalWriter& space) {
  if (!restoreFrom(found, file, space)) return false;
  if (!platform::removeFile(found.name.c_str())) {
    found.error = platform::lastError();
    return false;
  }
  platform::removeAttribute(file, journalAttribute);
  platform::flushFolderOf(found.name.c_str());
  closeJournal(found);
  return true;
}

void removeCutShort(FoundJournal& found) {
  platform::removeFile(found.name.c_str());
  platform::flushFolderOf(found.name.c_str());
  closeJournal(found);
}

void closeJournal(FoundJournal& found) {
  if (found.handle == platform::noHandle) return;
  platform::closeFile(found.handle);
  found.handle = platform::noHandle;
}

namespace {

// This run's own journal as one found, to be played back.
FoundJournal ownJournal(JournalWriter& journal, const JournalSubject& subject) {
  FoundJournal own;
  own.name = journal.name;
  own.handle = journal.handle;
  own.subject = subject;
  journal.handle = platform::noHandle;
  return own;
}

}  // namespace

bool rollBack(JournalWriter& journal, platform::Handle file,
              const JournalSubject& subject) {
  FoundJournal own = ownJournal(journal, subject);
  bool ok =
      platform::sizeOf(own.handle, &own.size) && playBack(own, file, journal);
  if (!ok && !own.error) own.error = platform::lastError();
  journal.error = own.error;
  closeJournal(own);
  return ok;
}

bool undoUncommitted(JournalWriter& journal, platform::Handle file,
                     const JournalSubject& subject) {
  FoundJournal own = ownJournal(journal, subject);
  bool ok = platform::sizeOf(own.handle, &own.size) &&
            restoreFrom(own, file, journal);
  if (!ok && !own.error) own.error = platform::lastError();
  journal.error = own.error;
  closeJournal(own);
  return ok;
}

}  // namespace tavlorn
