#include "patch/dump_source.h"

#include <cstring>

namespace tavlorn {

namespace {

// The cause is taken first, before any other call can change it.
Status unreadable(const DumpSource& source, const char* text) {
  return failure(Fault::cannotRead, source.name, text, platform::lastError());
}

Status cannotSpool(const DumpSource& source) {
  Status fault =
      failure(Fault::cannotWrite, source.name,
              "cannot be copied to a scratch file in ", platform::lastError());
  appendText(fault.text, platform::scratchFolder());
  return fault;
}

// Copies what `in` holds to a scratch file, through the look-back reader's
// buffer, which is not in use yet.
Status spool(platform::Handle in, DumpSource& source) {
  platform::Handle scratch;
  if (!platform::createScratch(&scratch)) return cannotSpool(source);
  source.handle = scratch;
  source.owned = true;
  unsigned char* block = source.again.buffer;
  std::uint64_t at = 0;
  for (;;) {
    long got = platform::readSome(in, block, sizeof source.again.buffer);
    if (got < 0) return unreadable(source, "cannot be read to its end");
    if (got == 0) return Status{};
    std::size_t n = static_cast<std::size_t>(got);
    if (platform::writeAt(source.handle, block, n, at) != n)
      return cannotSpool(source);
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
  source.name = "-";
  startReader(source.reader);
  startReader(source.again);
}

Status openDumpSource(DumpSource& source, const char* name) {
  source.name = name;
  platform::Handle in = platform::noHandle;
  bool named = std::strcmp(name, "-") != 0;
  if (named) {
    if (!platform::openForStreaming(name, &in))
      return unreadable(source, "cannot be read");
  } else {
    in = platform::standardInput();
    if (in == platform::noHandle) return unreadable(source, "cannot be read");
  }
  if (readsTwice(in)) {
    source.handle = in;
    source.owned = named;
    return Status{};
  }
  Status opened = spool(in, source);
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
