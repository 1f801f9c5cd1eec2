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

// FILE open and locked (or missing). A run that writes removes staged
// files of killed runs and plays back FILE's journal; one that only reads
// stops where FILE may hold part of a patch. What it removed or played
// back is said in the report; not ok when FILE cannot be brought back, may
// hold part of a patch, or its journal is not to be trusted.
Status settleJournal(PatchFile& file, bool writes, JournalWriter& space,
                     PatchReport& report);

}  // namespace tavlorn
