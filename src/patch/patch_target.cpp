#include "patch/patch_target.h"

#include <cstring>

#include "patch/staged_name.h"

namespace tavlorn {

namespace {

// Pass 3 proper: the writing lines of the dump, each block of it compared
// with the checked one before a line is taken from it. Stops at a line
// boundary when the run is interrupted.
bool writeLines(DumpLines& lines, WriteBlock& block, const char* file,
                PatchReport& report) {
  DumpPass pass;
  startPass(pass, lines, lines.source.reader, PassWatch::compare);
  bool stopped = false;  // by a signal, or by a write that failed
  while (!stopped && nextPassLine(pass)) {
    LineBytes b;
    if (platform::interruption()) {
      stopped = true;
    } else if (passWrite(pass, b) &&
               !addToBlock(block, b.offset, b.bytes, b.count)) {
      reportWriteFailure(report, file, block.reached, block.linesWritten,
                         block.error);
      stopped = true;
    }
  }
  endPass(pass, !stopped);
  if (stopped || !reportPassEnd(report, pass, "writing stopped")) return false;
  if (!flushBlock(block)) {
    reportWriteFailure(report, file, block.reached, block.linesWritten,
                       block.error);
    return false;
  }
  if (!platform::flushToDisk(block.target)) {
    reportFlushFailure(report, file);
    return false;
  }
  return true;
}

// The journal of FILE's old bytes under the writing lines, and under the
// part a smaller size cuts off; flushed before anything of FILE changes.
bool writeJournal(PatchFile& file, DumpLines& lines, JournalWriter& journal,
                  const JournalSubject& subject, PatchReport& report) {
  const char* failure = "the journal cannot be written";
  const std::uint64_t size = subject.newSize;
  if (!startJournal(journal, journalName(file.name), subject)) {
    // Made beside FILE: its folder is what refuses, as a rule.
    reportWithError(report, file.name,
                    "its journal cannot be made in its folder, which a patch "
                    "in place needs",
                    journal.error);
    return false;
  }
  // The journal holds the old bytes of the checked lines, and of no others.
  DumpPass pass;
  bool ok = startPass(pass, lines, lines.source.reader, PassWatch::compare);
  std::uint64_t start = 0, end = 0;
  bool any = false;
  // Runs of lines that follow each other make one record.
  auto keepRun = [&] {
    std::uint64_t stop = end < file.size ? end : file.size;
    return !any || start >= stop ||
           journalRange(journal, file.handle, start, stop - start);
  };
  while (ok && nextPassLine(pass)) {
    LineBytes b;
    if (!passWrite(pass, b) || !b.count) continue;
    if (any && b.offset == end) {
      end += b.count;
      continue;
    }
    ok = keepRun();
    start = b.offset;
    end = b.offset + b.count;
    any = true;
  }
  // A record that could not be written stops the pass early: the journal
  // failed, not the dump.
  endPass(pass, ok);
  bool unread = !reportPassEnd(report, pass, "nothing was written");
  ok = ok && !unread && keepRun();
  if (ok && size < file.size)
    ok = journalRange(journal, file.handle, size, file.size - size);
  ok = ok && !platform::interruption() && finishJournal(journal);
  if (!ok) {
    if (!platform::interruption() && !unread)
      reportWithError(report, file.name, failure, journal.error);
    dropJournal(journal);
  }
  return ok;
}

// A FILE with other names (hard links, maybe in other folders) carries its
// journal's path, so that a run through any of them finds the journal;
// flushed before FILE changes. False, with the message and the journal
// dropped, where that cannot be.
bool markJournal(PatchFile& file, JournalWriter& journal, bool& marked,
                 PatchReport& report) {
  platform::FileTrust trust;
  marked = false;
  if (!platform::trustOf(file.handle, &trust) || trust.links <= 1) return true;
  char path[4096];
  bool ok = platform::resolveLinks(journal.name.c_str(), path, sizeof path) &&
            platform::writeAttribute(file.handle, journalAttribute, path,
                                     std::strlen(path)) &&
            platform::flushToDisk(file.handle);
  if (ok) {
    marked = true;
    return true;
  }
  int error = platform::lastError();
  if (platform::noAttributes(error))
    reportFile(report, file.name,
               "has other names (hard links), and its file system keeps no "
               "extended attributes to lead them to its journal; nothing was "
               "written");
  else
    reportWithError(report, file.name,
                    "cannot carry the name of its journal; nothing was written",
                    error);
  platform::removeAttribute(file.handle, journalAttribute);
  dropJournal(journal);
  return false;
}

// The staged file gets FILE's permissions, owner and extended attributes
// (ACLs and security labels among them), or for a new FILE the mode any
// new file of the user gets. False, with the message, when one cannot be
// kept: FILE is then not replaced.
bool giveAttributes(Stage& stage, const char* file, platform::Handle like,
                    PatchReport& report) {
  if (like == platform::noHandle) {
    if (platform::giveUsualMode(stage.handle)) return true;
    reportCreateFailure(report, file, platform::lastError());
    return false;
  }
  char failed[256] = "";
  if (!platform::copyAttributes(like, stage.handle)) {
    reportWithError(report, file,
                    "cannot give its permissions to the file built anew; left "
                    "as it was",
                    platform::lastError());
    return false;
  }
  // Our own mark of a journal is no attribute of FILE's.
  if (!platform::copyExtendedAttributes(like, stage.handle, "user.tavlorn.",
                                        failed, sizeof failed)) {
    reportWithError(
        report, file,
        ("cannot keep its extended attribute " + std::string(failed) +
         " in the file built anew; left as "
         "it was")
            .c_str(),
        platform::lastError());
    return false;
  }
  return true;
}

}  // namespace

bool openStage(Stage& stage, WriteBlock& block, const char* file,
               PatchReport& report, const char* rebuilt) {
  int error = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    stage.name = stagedName(file, attempt);
    if (platform::createNew(stage.name.c_str(), &stage.handle)) {
      // Held while the run lasts: a staged file nobody holds is one that a
      // killed run left, and the next run removes it.
      platform::lockFile(stage.handle);
      startBlocks(block, stage.handle);
      return true;
    }
    // Only a name in use is worth another try.
    error = platform::lastError();
    if (!platform::pathExists(stage.name.c_str())) break;
  }
  stage.handle = platform::noHandle;
  if (rebuilt)
    reportWithError(report, rebuilt,
                    "cannot be built anew beside it, in its folder; left as "
                    "it was",
                    error);
  else
    reportCreateFailure(report, file, error);
  return false;
}

void dropStage(Stage& stage) {
  if (stage.handle == platform::noHandle) return;
  platform::closeFile(stage.handle);
  platform::removeFile(stage.name.c_str());
  stage.handle = platform::noHandle;
}

bool sealStage(Stage& stage, WriteBlock& block, std::uint64_t size,
               const char* file, platform::Handle like, PatchReport& report) {
  if (platform::interruption()) {
    dropStage(stage);
    return false;
  }
  bool ok = flushBlock(block);
  if (!ok) reportCreateFailure(report, file, block.error);
  if (ok && !platform::resizeFile(stage.handle, size)) {
    reportCreateFailure(report, file, platform::lastError());
    ok = false;
  }
  // Only now, with every byte written (a write clears set-id bits), may
  // others read it as FILE's readers could.
  if (ok) ok = giveAttributes(stage, file, like, report);
  if (ok && !platform::flushToDisk(stage.handle)) {
    reportFlushFailure(report, file);
    ok = false;
  }
  ok = platform::closeFile(stage.handle) && ok;
  stage.handle = platform::noHandle;
  // The rename is the commit: a signal up to here leaves FILE as it was.
  ok = ok && !platform::interruption();
  if (!ok) platform::removeFile(stage.name.c_str());
  return ok;
}

bool finishStage(Stage& stage, WriteBlock& block, std::uint64_t size,
                 const char* file, PatchReport& report) {
  if (!sealStage(stage, block, size, file, platform::noHandle, report))
    return false;
  bool ok = true;
  // A FILE that appeared while this one was built is not replaced.
  switch (platform::renameNoReplace(stage.name.c_str(), file)) {
    case platform::RenameResult::done:
      // The new name must survive a power cut too.
      if (!platform::flushFolderOf(file)) {
        reportFlushFailure(report, file);
        ok = false;
      }
      break;
    case platform::RenameResult::targetExists:
      reportFile(report, file,
                 "appeared while it was being built; left as it is");
      ok = false;
      break;
    case platform::RenameResult::failed:
      reportCreateFailure(report, file, platform::lastError());
      ok = false;
      break;
  }
  if (!ok) platform::removeFile(stage.name.c_str());
  return ok;
}

bool applyToExisting(PatchFile& file, DumpLines& lines, WriteBlock& block,
                     JournalWriter& journal, std::uint64_t size,
                     PatchReport& report, PhaseTrail& trail) {
  if (!file.writable) {
    reportWithError(report, file.name, "cannot be opened to write",
                    file.writeError);
    return false;
  }
  // The file checked is the one written; its name must still lead to it.
  platform::FileId named;
  if (!platform::identityOfPath(file.name, &named) || !(named == file.id)) {
    reportFile(report, file.name,
               "was replaced while it was being checked; nothing was written");
    return false;
  }
  JournalSubject subject;
  subject.id = file.id;
  platform::originOf(file.handle, &subject.origin);
  subject.oldSize = file.size;
  subject.newSize = size;
  // The journal pass compares the dump with the checked one before FILE
  // changes.
  bool marked = false;
  enterPhase(trail, PatchPhase::journalling);
  if (!writeJournal(file, lines, journal, subject, report) ||
      !markJournal(file, journal, marked, report))
    return false;
  // From here FILE changes; a failure plays the journal back.
  enterPhase(trail, PatchPhase::writing);
  bool ok = true;
  bool resized = false;
  if (size != file.size) {
    resized = platform::resizeFile(file.handle, size);
    if (!resized) {
      reportResizeFailure(report, file.name, size, platform::lastError());
      ok = false;
    }
  }
  startBlocks(block, file.handle);
  ok = ok && writeLines(lines, block, file.name, report);
  if (ok) enterPhase(trail, PatchPhase::committing);
  if (!ok && !resized && !block.wrote) {
    // Nothing of FILE changed: the journal only goes.
    dropJournal(journal);
    if (marked) platform::removeAttribute(file.handle, journalAttribute);
  } else if (!ok) {
    if (rollBack(journal, file.handle, subject)) {
      // The caller says so for an interruption.
      if (!platform::interruption())
        reportFile(report, file.name, "is as it was before the patch");
    } else {
      reportWithError(report, file.name,
                      "could not be put back as it was; run tavlorn-patch "
                      "--recover on it",
                      journal.error);
    }
  } else {
    switch (commitJournal(journal)) {
      case JournalCommit::done:
        // A mark left by a power cut here leads to no journal, and is
        // dropped.
        if (marked) platform::removeAttribute(file.handle, journalAttribute);
        break;
      case JournalCommit::kept: {
        // Not committed: the next run would play the journal back, and
        // undo the patch unseen. It is undone now instead, and said.
        int cause = journal.error;
        if (undoUncommitted(journal, file.handle, subject))
          reportWithError(report, file.name,
                          "is as it was before the patch: its journal "
                          "cannot be removed",
                          cause);
        else
          reportWithError(report, file.name,
                          "could not be put back as it was; run "
                          "tavlorn-patch --recover on it",
                          journal.error);
        ok = false;
        break;
      }
      case JournalCommit::unflushed:
        reportWithError(report, file.name,
                        "is written, but the removal of its journal may not "
                        "be on the disk: a power cut may yet put it back",
                        journal.error);
        ok = false;
        break;
    }
  }
  platform::closeFile(file.handle);
  file.handle = platform::noHandle;
  return ok;
}
}  // namespace tavlorn
