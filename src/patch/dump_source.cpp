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
  if (!platform::createScratch(&source.handle))
    return failure(DumpOpen::cannotSpool);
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

}  // namespace

DumpOpened openDumpSource(DumpSource& source, const char* name) {
  platform::Handle in = platform::noHandle;
  if (std::strcmp(name, "-") != 0) {
    if (!platform::openForStreaming(name, &in))
      return failure(DumpOpen::cannotOpen);
  } else {
    in = platform::standardInput();
    if (in == platform::noHandle) return failure(DumpOpen::cannotOpen);
  }
  if (readsTwice(in)) {
    source.handle = in;
    return DumpOpened();
  }
  return spool(in, source);
}

bool rewindDumpSource(DumpSource& source) {
  if (platform::seekFile(source.handle, 0, platform::SeekFrom::begin) != 0)
    return false;
  startDumpReader(source.reader, source.handle);
  return true;
}

}  // namespace tavlorn
