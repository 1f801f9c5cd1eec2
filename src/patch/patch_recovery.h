// What a run does first with what earlier runs on FILE left behind: a run
// that writes removes their staged files and plays back FILE's journal of
// an interrupted patch; a run that only reads says when FILE may hold part
// of one. A journal that is not provably FILE's is left as it is, and the
// message says what is wrong with it and what to do.
#pragma once

#include "patch/journal.h"
#include "patch/patch_check.h"
#include "patch/patch_report.h"

namespace tavlorn {

// For a run that writes, FILE open and locked (or missing). False, with the
// message, when FILE cannot be brought back or the journal is not to be
// trusted.
bool recoverFirst(PatchFile& file, JournalWriter& space, PatchReport& report);

// For a run that writes nothing: false, with the message, when a journal
// says FILE may hold part of an interrupted patch, or cannot be judged.
bool noJournal(PatchFile& file, JournalWriter& space, PatchReport& report);

}  // namespace tavlorn
