#include "diff/diff_input.h"

#include "platform/platform.h"

namespace tavlorn {

namespace {

// "NAME: WHAT[ FOLDER]: CAUSE"; the cause is taken first, before any other
// call can change it.
Status fail(const char* path, const char* what, bool withFolder) {
  int error = platform::lastError();
  // No reason from the system for a file that cannot be read: a folder
  // (Windows says nothing more).
  if (error == 0 && !*what) what = "is a folder";
  Status fault = failure(Fault::cannotRead, path, what, error);
  if (withFolder) {
    appendText(fault.text, " ");
    appendText(fault.text, platform::scratchFolder());
  }
  return fault;
}

// Copies what `from` reads to its end into a scratch file, which becomes the
// file to compare.
Status spool(DiffFile& file, platform::Handle from, unsigned char* buffer,
             std::size_t room) {
  if (!platform::createScratch(&file.handle))
    return fail(file.path, "no scratch file in", true);
  file.size = 0;
  for (;;) {
    long got = platform::readSome(from, buffer, room);
    if (got < 0) return fail(file.path, "", false);
    if (got == 0) return Status{};
    std::size_t n = static_cast<std::size_t>(got);
    if (platform::writeAt(file.handle, buffer, n, file.size) != n)
      return fail(file.path, "copying it to", true);
    file.size += n;
  }
}

}  // namespace

Status openDiffInput(DiffFile& file, const char* path, unsigned char* buffer,
                     std::size_t room) {
  file.path = path;
  if (path[0] == '-' && path[1] == '\0') {
    // Standard input, read from where it stands to its end.
    platform::Handle in = platform::standardInput();
    if (in == platform::noHandle) return fail(path, "", false);
    return spool(file, in, buffer, room);
  }
  platform::Handle handle;
  if (!platform::openForReading(path, &handle)) return fail(path, "", false);
  // A file that says it is empty may yet hold bytes (/proc, /sys): only
  // reading it tells, and an empty one costs a scratch file of nothing.
  if (platform::sizeOf(handle, &file.size) && file.size > 0) {
    file.handle = handle;
    return Status{};
  }
  Status copied = spool(file, handle, buffer, room);
  platform::closeFile(handle);
  return copied;
}

void closeDiffInput(DiffFile& file) {
  if (file.handle == platform::noHandle) return;
  platform::closeFile(file.handle);
  file.handle = platform::noHandle;
}

}  // namespace tavlorn
