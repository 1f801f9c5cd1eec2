#include "patch/dump_source.h"

#include <cstring>

namespace tavlorn {

namespace {

DumpOpened failure(DumpOpen status) {
  DumpOpened opened;
  opened.status = status;
  opened.error = platform::lastError();
  return opened;
}

// Copies what `in` holds to a scratch file, through the look-back reader's
// buffer, which is not in use yet.
DumpOpened spool(platform::Handle in, DumpSource& source) {
  platform::Handle scratch;
  if (!platform::createScratch(&scratch)) return failure(DumpOpen::cannotSpool);
  source.handle = scratch;
  source.owned = true;
  unsigned char* block = source.again.buffer;
  std::uint64_t at = 0;
  for (;;) {
    long got = platform::readSome(in, block, sizeof source.again.buffer);
    if (got < 0) return failure(DumpOpen::cannotRead);
    if (got == 0) return DumpOpened();
    std::size_t n = static_cast<std::size_t>(got);
    if (platform::writeAt(source.handle, block, n, at) != n)
      return failure(DumpOpen::cannotSpool);
    at += n;
  }
}

// A file can be read again from where it starts.
bool readsTwice(platform::Handle handle) {
  std::uint64_t size;
  return platform::sizeOf(handle, &size) &&
         platform::seekFile(handle, 0, platform::SeekFrom::current) == 0;
}

// A reader as one that never read: its watch too, which would point into
// a reading that is over.
void startReader(DumpReader& reader) {
  startDumpReader(reader, platform::noHandle);
  reader.watch = nullptr;
  reader.watchContext = nullptr;
}

}  // namespace

void startDumpSource(DumpSource& source) {
  closeDumpSource(source);
  startReader(source.reader);
  startReader(source.again);
}

DumpOpened openDumpSource(DumpSource& source, const char* name) {
  platform::Handle in = platform::noHandle;
  bool named = std::strcmp(name, "-") != 0;
  if (named) {
    if (!platform::openForStreaming(name, &in))
      return failure(DumpOpen::cannotOpen);
  } else {
    in = platform::standardInput();
    if (in == platform::noHandle) return failure(DumpOpen::cannotOpen);
  }
  if (readsTwice(in)) {
    source.handle = in;
    source.owned = named;
    return DumpOpened();
  }
  DumpOpened opened = spool(in, source);
  // The copy is what is read from here on.
  if (named) platform::closeFile(in);
  return opened;
}

void closeDumpSource(DumpSource& source) {
  if (source.owned && source.handle != platform::noHandle)
    platform::closeFile(source.handle);
  source.handle = platform::noHandle;
  source.owned = false;
}

}  // namespace tavlorn
