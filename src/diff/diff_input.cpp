#include "diff/diff_input.h"

#include "diff/diff_program.h"
#include "io/channels.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

// "PROG: NAME: WHAT[ FOLDER]: CAUSE"; the cause is taken first, before any
// other call can change it.
bool fail(Channel& to, const char* path, const char* what, bool withFolder) {
  const char* cause = platform::errorText(platform::lastError());
  writeMessageStart(to, diffProgram);
  writeText(to, path);
  writeText(to, ": ");
  if (*what) {
    writeText(to, what);
    if (withFolder) {
      writeChar(to, ' ');
      writeText(to, platform::scratchFolder());
    }
    writeText(to, ": ");
  }
  writeText(to, cause);
  writeChar(to, '\n');
  return false;
}

// Copies what `from` reads to its end into a scratch file, which becomes the
// file to compare.
bool spool(DiffFile& file, platform::Handle from, unsigned char* buffer,
           std::size_t room, Channel& to) {
  if (!platform::createScratch(&file.handle))
    return fail(to, file.path, "no scratch file in", true);
  file.size = 0;
  for (;;) {
    long got = platform::readSome(from, buffer, room);
    if (got < 0) return fail(to, file.path, "", false);
    if (got == 0) return true;
    std::size_t n = static_cast<std::size_t>(got);
    if (platform::writeAt(file.handle, buffer, n, file.size) != n)
      return fail(to, file.path, "copying it to", true);
    file.size += n;
  }
}

}  // namespace

bool openDiffInput(DiffFile& file, const char* path, unsigned char* buffer,
                   std::size_t room, Channel& to) {
  file.path = path;
  if (path[0] == '-' && path[1] == '\0') {
    // Standard input, read from where it stands to its end.
    platform::Handle in = platform::standardInput();
    if (in == platform::noHandle) return fail(to, path, "", false);
    return spool(file, in, buffer, room, to);
  }
  platform::Handle handle;
  if (!platform::openForReading(path, &handle))
    return fail(to, path, "", false);
  // A file that says it is empty may yet hold bytes (/proc, /sys): only
  // reading it tells, and an empty one costs a scratch file of nothing.
  if (platform::sizeOf(handle, &file.size) && file.size > 0) {
    file.handle = handle;
    return true;
  }
  bool copied = spool(file, handle, buffer, room, to);
  platform::closeFile(handle);
  return copied;
}

void closeDiffInput(DiffFile& file) {
  if (file.handle == platform::noHandle) return;
  platform::closeFile(file.handle);
  file.handle = platform::noHandle;
}

void reportReadFailure(const DiffScan& scan, Channel& to) {
  writeMessageStart(to, diffProgram);
  writeText(to, scan.failedFile ? scan.failedFile->path : "the files");
  writeText(to, ": ");
  writeText(to, scan.error ? platform::errorText(scan.error)
                           : "holds fewer bytes than its size says");
  writeChar(to, '\n');
}

}  // namespace tavlorn
