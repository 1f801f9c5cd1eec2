#include "patch/dump_source.h"

#include <cstring>

namespace tavlorn {

namespace {

// Copies standard input to a scratch file, through the look-back reader's
// buffer, which is not in use yet.
bool spool(platform::Handle in, DumpSource& source) {
  if (!platform::createScratch(&source.handle)) return false;
  unsigned char* block = source.again.buffer;
  std::uint64_t at = 0;
  for (;;) {
    long got = platform::readSome(in, block, sizeof source.again.buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    std::size_t n = static_cast<std::size_t>(got);
    if (platform::writeAt(source.handle, block, n, at) != n) return false;
    at += n;
  }
}

}  // namespace

bool openDumpSource(DumpSource& source, const char* name) {
  if (std::strcmp(name, "-") != 0)
    return platform::openForReading(name, &source.handle);
  platform::Handle in = platform::standardInput();
  if (in == platform::noHandle) return false;
  // A file on standard input can be read again from where it starts.
  std::uint64_t size;
  if (platform::sizeOf(in, &size) &&
      platform::seekFile(in, 0, platform::SeekFrom::current) == 0) {
    source.handle = in;
    return true;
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
