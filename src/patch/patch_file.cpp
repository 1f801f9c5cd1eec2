#include "patch/patch_file.h"

#include "platform/platform.h"

namespace tavlorn {

namespace {

enum class Opened { done, missing, refused, again };

// One try: FILE opened, locked and still named so. `again` when another
// file took its name before the lock was ours; `refused` with why in fault.
Opened openOnce(PatchFile& file, bool writes, Status& fault) {
  file.writable = writes && platform::openForUpdate(file.name, &file.handle);
  file.writeError = writes && !file.writable ? platform::lastError() : 0;
  bool opened =
      file.writable || platform::openForReading(file.name, &file.handle);
  if (!opened) {
    int error = platform::lastError();
    file.handle = platform::noHandle;
    if (!platform::pathExists(file.name)) return Opened::missing;
    fault = failure(Fault::cannotRead, file.name,
                    "is not a file that can be read", error);
    return Opened::refused;
  }
  if (!platform::sizeOf(file.handle, &file.size) ||
      !platform::identityOf(file.handle, &file.id)) {
    // A FIFO or a device: nothing that can be checked and written whole.
    closePatchFile(file);
    fault = failure(Fault::badValue, file.name,
                    "is not a regular file; tavlorn-patch writes only into "
                    "those");
    return Opened::refused;
  }
  if (!(writes ? platform::lockFile(file.handle)
               : platform::lockShared(file.handle))) {
    closePatchFile(file);
    fault = failure(Fault::cannotWrite, file.name,
                    "is being patched by another run");
    return Opened::refused;
  }
  // A run that held the lock may have renamed a new file over the name
  // (a rebuild): this one is then no longer FILE.
  platform::FileId named;
  if (!platform::identityOfPath(file.name, &named) || !(named == file.id)) {
    closePatchFile(file);
    return Opened::again;
  }
  return Opened::done;
}

}  // namespace

Status openPatchFile(PatchFile& file, const PatchOptions& options) {
  file.name = options.file;
  bool writes = !options.check && !options.dryRun;
  Status fault;
  for (int attempt = 0; attempt < 8; ++attempt) {
    switch (openOnce(file, writes, fault)) {
      case Opened::done:
        file.exists = true;
        return Status{};
      case Opened::missing:
        file.exists = false;
        if (!options.check) return Status{};
        return failure(Fault::cannotRead, file.name, "does not exist");
      case Opened::refused:
        return fault;
      case Opened::again:
        break;
    }
  }
  return failure(Fault::changed, file.name,
                 "keeps being replaced by another run");
}

Status refreshPatchFile(PatchFile& file) {
  if (!file.exists || platform::sizeOf(file.handle, &file.size))
    return Status{};
  return failure(Fault::cannotRead, file.name, "cannot be read",
                 platform::lastError());
}

void closePatchFile(PatchFile& file) {
  if (file.handle == platform::noHandle) return;
  platform::closeFile(file.handle);
  file.handle = platform::noHandle;
}

}  // namespace tavlorn
