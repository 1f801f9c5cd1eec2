#include "patch/patch_recovery.h"

#include <string>

#include "patch/staged_name.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

// Removes the staged files that runs killed while they built `name` left.
void removeStaged(const char* file, const char* name, PatchReport& report) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string staged = stagedName(name, attempt);
    if (platform::removeUnlocked(staged.c_str()))
      reportFile(
          report, file,
          ("removed " + staged + ", left by an interrupted run").c_str());
  }
}

// Why a journal is left as it is.
Status leftJournal(const FoundJournal& found, const char* file) {
  const std::string journal = "its journal " + found.name;
  std::string text;
  switch (found.state) {
    case JournalState::untrusted:
      text = journal + " cannot be trusted: " + found.reason +
             "; left as it is (remove it if no patch of this file was "
             "interrupted)";
      break;
    case JournalState::otherVersion:
      text = journal +
             " was written by another version of tavlorn-patch; left as it "
             "is (recover the file with that version)";
      break;
    case JournalState::damaged:
      text = journal + " is damaged: " + found.reason +
             "; left as it is (the file may hold part of an interrupted "
             "patch)";
      break;
    case JournalState::otherFile:
      text = journal +
             " is of another file, or of one that is gone; left as "
             "it is";
      break;
    case JournalState::otherSize:
      text = journal +
             " is of a patch that left the file at another size, so the file "
             "changed since; left as it is";
      break;
    case JournalState::busy:
      text = "is being patched by another run";
      break;
    default:
      text = journal + " cannot be read";
      if (found.error)
        text += std::string(": ") + platform::errorText(found.error);
      text += "; left as it is";
      break;
  }
  return failure(Fault::changed, file, text);
}

// A whole journal of FILE's: played back by a run that writes (which says
// so); a run that only reads stops.
Status settleWhole(FoundJournal& found, PatchFile& file, bool writes,
                   JournalWriter& space, PatchReport& report) {
  if (!writes)
    return failure(Fault::changed, file.name,
                   "holds part of an interrupted patch; tavlorn-patch "
                   "--recover restores it");
  if (!file.writable)
    return failure(Fault::cannotWrite, file.name,
                   "holds part of an interrupted patch, and cannot be opened "
                   "to write it back");
  if (!playBack(found, file.handle, space))
    return failure(Fault::cannotWrite, file.name,
                   "cannot be restored from its journal of an interrupted "
                   "patch",
                   found.error);
  reportFile(report, file.name, "restored from an interrupted patch");
  return Status{};
}

}  // namespace

Status settleJournal(PatchFile& file, bool writes, JournalWriter& space,
                     PatchReport& report) {
  if (writes) {
    removeStaged(file.name, file.name, report);
    // A FILE rebuilt through its symbolic link is staged beside its target.
    char target[4096];
    if (platform::isLink(file.name) &&
        platform::resolveLinks(file.name, target, sizeof target))
      removeStaged(file.name, target, report);
  }
  FoundJournal found;
  findJournal(found, file.name, file.handle, space);
  // What a power cut after a commit can leave: a name of no journal.
  if (writes && found.staleMark && file.writable)
    platform::removeAttribute(file.handle, journalAttribute);
  Status settled;
  switch (found.state) {
    case JournalState::none:
      break;
    case JournalState::cutShort:
      // FILE was never touched: only a run that writes tidies up.
      if (!writes) break;
      removeCutShort(found);
      reportFile(report, file.name,
                 "removed the journal of a patch that was stopped before it "
                 "wrote anything");
      break;
    case JournalState::whole:
      settled = settleWhole(found, file, writes, space, report);
      break;
    default:
      settled = leftJournal(found, file.name);
      break;
  }
  closeJournal(found);
  return settled;
}

}  // namespace tavlorn
