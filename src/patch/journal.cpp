#include "patch/journal.h"

#include <cstring>

#include "patch/dump_hashes.h"
#include "patch/staged_name.h"

namespace tavlorn {

namespace {

constexpr char magic[8] = {'T', 'A', 'V', 'L', 'J', 'R', 'N', 'L'};
constexpr char endMagic[8] = {'T', 'A', 'V', 'L', 'E', 'N', 'D', '!'};
constexpr std::uint32_t version = 1;

struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t reserved;
  std::uint64_t device, index;
  std::uint64_t oldSize, newSize;
};

struct RecordHead {
  std::uint64_t offset;
  std::uint64_t length;
};

struct Trailer {
  std::uint64_t records;
  std::uint64_t hash;
  char magic[8];
};

std::uint64_t combine(std::uint64_t hash, std::uint64_t block) {
  return hashBlock(reinterpret_cast<const unsigned char*>(&block),
                   sizeof block) ^
         (hash * 0x9E3779B185EBCA87ull + 1);
}

bool flushBuffer(JournalWriter& j) {
  if (j.used == 0) return true;
  j.hash = combine(j.hash, hashBlock(j.buffer, j.used));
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

// Reads a journal in order, block by block, as it was written.
struct JournalReader {
  platform::Handle handle;
  std::uint64_t size;  // of what comes before the trailer
  std::uint64_t at = 0;
  unsigned char block[journalBlock];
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
      r.hash = combine(r.hash, hashBlock(r.block, want));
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

// Walks the journal's records; with `file` open, writes each back into it.
// True when the whole journal is there and its hash holds.
bool walkJournal(platform::Handle journal, std::uint64_t journalSize,
                 Header& header, platform::Handle file, int& error) {
  static JournalReader r;
  if (journalSize < sizeof(Header) + sizeof(Trailer)) return false;
  r.handle = journal;
  r.size = journalSize - sizeof(Trailer);
  r.at = 0;
  r.have = r.used = 0;
  r.hash = 0;
  r.failed = false;
  if (!readExactly(r, &header, sizeof header) ||
      std::memcmp(header.magic, magic, sizeof magic) != 0 ||
      header.version != version)
    return false;
  std::uint64_t records = 0;
  static unsigned char bytes[journalBlock];
  while (r.at < r.size || r.used < r.have) {
    RecordHead head;
    if (!readExactly(r, &head, sizeof head)) return false;
    for (std::uint64_t done = 0; done < head.length;) {
      std::uint64_t left = head.length - done;
      std::size_t step =
          left < journalBlock ? static_cast<std::size_t>(left) : journalBlock;
      if (!readExactly(r, bytes, step)) return false;
      if (file != platform::noHandle &&
          platform::writeAt(file, bytes, step, head.offset + done) != step) {
        error = platform::lastError();
        return false;
      }
      done += step;
    }
    ++records;
  }
  Trailer trailer;
  if (platform::readAt(journal, &trailer, sizeof trailer, r.size) !=
      static_cast<long>(sizeof trailer))
    return false;
  return std::memcmp(trailer.magic, endMagic, sizeof endMagic) == 0 &&
         trailer.records == records && trailer.hash == r.hash;
}

}  // namespace

std::string journalName(const char* file) {
  return siblingName(file, ".tavlorn-journal");
}

bool startJournal(JournalWriter& j, const char* file,
                  const platform::FileId& id, std::uint64_t oldSize,
                  std::uint64_t newSize) {
  j.name = journalName(file);
  j.used = 0;
  j.written = j.hash = j.records = 0;
  j.error = 0;
  if (!platform::createNew(j.name.c_str(), &j.handle)) {
    j.error = platform::lastError();
    j.handle = platform::noHandle;
    return false;
  }
  if (!platform::lockFile(j.handle)) {
    j.error = platform::lastError();
    dropJournal(j);
    return false;
  }
  Header header = {};
  std::memcpy(header.magic, magic, sizeof magic);
  header.version = version;
  header.device = id.device;
  header.index = id.index;
  header.oldSize = oldSize;
  header.newSize = newSize;
  return append(j, &header, sizeof header);
}

bool journalRange(JournalWriter& j, platform::Handle file, std::uint64_t offset,
                  std::uint64_t length) {
  static unsigned char old[journalBlock];
  while (length > 0) {
    std::size_t step =
        length < journalBlock ? static_cast<std::size_t>(length) : journalBlock;
    long got = platform::readAt(file, old, step, offset);
    if (got != static_cast<long>(step)) {
      j.error = got < 0 ? platform::lastError() : 0;
      return false;
    }
    RecordHead head = {offset, step};
    if (!append(j, &head, sizeof head) || !append(j, old, step)) return false;
    ++j.records;
    offset += step;
    length -= step;
  }
  return true;
}

bool finishJournal(JournalWriter& j, const char* file) {
  if (!flushBuffer(j)) return false;
  Trailer trailer = {j.records, j.hash, {}};
  std::memcpy(trailer.magic, endMagic, sizeof endMagic);
  if (platform::writeAt(j.handle, &trailer, sizeof trailer, j.written) !=
          sizeof trailer ||
      !platform::flushToDisk(j.handle) || !platform::flushFolderOf(file)) {
    j.error = platform::lastError();
    return false;
  }
  return true;
}

bool commitJournal(JournalWriter& j, const char* file) {
  bool removed = platform::removeFile(j.name.c_str());
  if (!removed) j.error = platform::lastError();
  platform::closeFile(j.handle);
  j.handle = platform::noHandle;
  return removed && platform::flushFolderOf(file);
}

void dropJournal(JournalWriter& j) {
  if (j.handle == platform::noHandle) return;
  platform::removeFile(j.name.c_str());
  platform::closeFile(j.handle);
  j.handle = platform::noHandle;
}

RecoveryResult recoverFile(const char* file, platform::Handle own) {
  RecoveryResult result;
  std::string name = journalName(file);
  platform::Handle journal = own;
  if (journal == platform::noHandle) {
    if (!platform::openForUpdate(name.c_str(), &journal)) {
      if (platform::pathExists(name.c_str())) {
        result.what = Recovery::failed;
        result.error = platform::lastError();
      }
      return result;
    }
    if (!platform::lockFile(journal)) {
      platform::closeFile(journal);
      result.what = Recovery::busy;
      return result;
    }
  }
  std::uint64_t size = 0;
  Header header;
  int error = 0;
  bool whole = platform::sizeOf(journal, &size) &&
               walkJournal(journal, size, header, platform::noHandle, error);
  if (!whole) {
    // Never finished, so FILE was never touched.
    platform::removeFile(name.c_str());
    platform::closeFile(journal);
    platform::flushFolderOf(file);
    result.what = Recovery::cutShort;
    return result;
  }
  platform::Handle target;
  platform::FileId id;
  if (!platform::openForUpdate(file, &target)) {
    platform::closeFile(journal);
    result.what = Recovery::otherFile;
    return result;
  }
  if (!platform::identityOf(target, &id) || id.device != header.device ||
      id.index != header.index) {
    platform::closeFile(target);
    platform::closeFile(journal);
    result.what = Recovery::otherFile;
    return result;
  }
  // The old size first, so that bytes cut off have their place again.
  bool ok = platform::resizeFile(target, header.oldSize);
  if (!ok) error = platform::lastError();
  ok = ok && walkJournal(journal, size, header, target, error) &&
       platform::flushToDisk(target);
  if (ok) ok = platform::removeFile(name.c_str());
  if (!ok && !error) error = platform::lastError();
  platform::closeFile(target);
  platform::closeFile(journal);
  if (ok) platform::flushFolderOf(file);
  result.what = ok ? Recovery::restored : Recovery::failed;
  result.error = error;
  return result;
}

}  // namespace tavlorn
