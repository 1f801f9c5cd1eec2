// FILE as a run of tavlorn-patch holds it, from before the run reads it to
// after its commit: open, and locked against every other run, whatever name
// that run uses for it. A run that writes takes the lock alone; a run that
// only reads (--check, --dry-run) shares it with other readers. A second
// run that writes is refused, not made to wait: "is being patched by
// another run".
#pragma once

#include "patch/patch_check.h"
#include "patch/patch_options.h"
#include "patch/patch_report.h"

namespace tavlorn {

// Opens and locks FILE, for writing too when the run writes, and makes
// sure its name still leads to the file locked. A FILE that does not exist
// is no failure (file.exists is false) unless the run only checks. Not ok
// when FILE cannot be used.
Status openPatchFile(PatchFile& file, const PatchOptions& options);

// Reads FILE's size again (after a journal was played back into it).
Status refreshPatchFile(PatchFile& file);

// Closes FILE, which ends the lock.
void closePatchFile(PatchFile& file);

}  // namespace tavlorn
