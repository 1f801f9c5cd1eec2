// Where the checked lines of a dump go: into FILE itself, in place, or into
// a new FILE that is staged under a temporary name beside it and renamed
// only once everything held, so that a failure leaves no partial file.
#pragma once

#include <cstdint>
#include <string>

#include "patch/block_writer.h"
#include "patch/dump_lines.h"
#include "patch/journal.h"
#include "patch/patch_check.h"
#include "patch/patch_phase.h"
#include "patch/patch_report.h"
#include "platform/platform.h"

namespace tavlorn {

struct Stage {
  platform::Handle handle = platform::noHandle;
  std::string name;
  bool named = false;  // the name is this run's staged file, not renamed yet
};

// Creates the staged file for FILE (a name not in use, taken exclusively)
// and starts the block writer on it. When it cannot: FILE cannot be
// created, or, where an existing FILE is rebuilt (`rebuilt` its name as
// given), it cannot be built anew beside it.
Status openStage(Stage& stage, WriteBlock& block, const char* file,
                 const char* rebuilt = nullptr);

// Removes the staged file, if it is not renamed yet, and lets it go.
void dropStage(Stage& stage);

// Closes the staged file, which ends its lock (once it has FILE's name,
// named is false): not ok when the close fails, which can be the first sign
// of a lost write.
Status closeStage(Stage& stage, const char* file);

// Writes out the last block, sets the size, gives the staged file the
// attributes of `like` (FILE, open; noHandle for a new FILE: the mode a new
// file gets) and flushes it to the disk; on failure (or a signal) the
// staged file is removed. Until then it is readable by its owner alone. It
// stays open and locked for the rename (but on Windows, which renames no
// open file), and closeStage lets it go.
Status sealStage(Stage& stage, WriteBlock& block, std::uint64_t size,
                 const char* file, platform::Handle like);

// Seals the staged file and renames it to FILE, which must not exist; on
// failure the staged file is removed.
Status finishStage(Stage& stage, WriteBlock& block, std::uint64_t size,
                   const char* file);

// Pass 3 for an existing FILE, through its journal: the old bytes that will
// be overwritten go to the journal first; then FILE gets its size and every
// writing line of the dump, and is flushed; then the journal goes. A
// failure or an interruption on the way plays the journal back, and the
// status says after its fault what that left.
Status applyToExisting(PatchFile& file, DumpLines& lines, WriteBlock& block,
                       JournalWriter& journal, std::uint64_t size,
                       PhaseTrail& trail);

}  // namespace tavlorn
