#include "patch/patch_file.h"

#include <string>

#include "platform/platform.h"

namespace tavlorn {

namespace {

enum class Opened { done, missing, refused, again };

// One try: FILE opened, locked and still named so. `again` when another
// file took its name before the lock was ours.
Opened openOnce(PatchFile& file, bool writes, PatchReport& report) {
  file.writable = writes && platform::openForUpdate(file.name, &file.handle);
  file.writeError = writes && !file.writable ? platform::lastError() : 0;
  bool opened =
      file.writable || platform::openForReading(file.name, &file.handle);
  if (!opened) {
    int error = platform::lastError();
    file.handle = platform::noHandle;
    if (!platform::pathExists(file.name)) return Opened::missing;
    std::string text = "is not a file that can be read";
    if (error) text += std::string(": ") + platform::errorText(error);
    reportFile(report, file.name, text.c_str());
    return Opened::refused;
  }
  if (!platform::sizeOf(file.handle, &file.size) ||
      !platform::identityOf(file.handle, &file.id)) {
    // A FIFO or a device: nothing that can be checked and written whole.
    closePatchFile(file);
    reportFile(report, file.name,
               "is not a regular file; tavlorn-patch writes only into those");
    return Opened::refused;
  }
  if (!(writes ? platform::lockFile(file.handle)
               : platform::lockShared(file.handle))) {
    closePatchFile(file);
    reportFile(report, file.name, "is being patched by another run");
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

bool openPatchFile(PatchFile& file, const PatchOptions& options,
                   PatchReport& report) {
  file.name = options.file;
  bool writes = !options.check && !options.dryRun;
  for (int attempt = 0; attempt < 8; ++attempt) {
    switch (openOnce(file, writes, report)) {
      case Opened::done:
        file.exists = true;
        return true;
      case Opened::missing:
        file.exists = false;
        if (!options.check) return true;
        reportFile(report, file.name, "does not exist");
        return false;
      case Opened::refused:
        return false;
      case Opened::again:
        break;
    }
  }
  reportFile(report, file.name, "keeps being replaced by another run");
  return false;
}

bool refreshPatchFile(PatchFile& file, PatchReport& report) {
  if (!file.exists || platform::sizeOf(file.handle, &file.size)) return true;
  reportWithError(report, file.name, "cannot be read", platform::lastError());
  return false;
}

void closePatchFile(PatchFile& file) {
  if (file.handle == platform::noHandle) return;
  platform::closeFile(file.handle);
  file.handle = platform::noHandle;
}

}  // namespace tavlorn
