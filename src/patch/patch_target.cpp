#include "patch/patch_target.h"

#include <cstring>

#include "patch/staged_name.h"

namespace tavlorn {

namespace {

// Pass 3 proper: the writing lines of the dump, each block of it compared
// with the checked one before a line is taken from it. Stops at a line
// boundary when the run is interrupted.
Status writeLines(DumpLines& lines, WriteBlock& block, const char* file) {
  DumpPass pass;
  startPass(pass, lines, lines.source.reader, PassWatch::compare);
  Status stopped;  // by a signal, or by a write that failed
  while (ok(stopped) && nextPassLine(pass)) {
    LineBytes b;
    if (platform::interruption())
      stopped = interruptedStatus();
    else if (passWrite(pass, b) &&
             !addToBlock(block, b.offset, b.bytes, b.count))
      stopped =
          writeFailure(file, block.reached, block.linesWritten, block.error);
  }
  endPass(pass, ok(stopped));
  if (!ok(stopped)) return stopped;
  Status read = passEnd(pass, "writing stopped");
  if (!ok(read)) return read;
  if (!flushBlock(block))
    return writeFailure(file, block.reached, block.linesWritten, block.error);
  if (!platform::flushToDisk(block.target)) return flushFailure(file);
  return Status{};
}

// The journal of FILE's old bytes under the writing lines, and under the
// part a smaller size cuts off; flushed before anything of FILE changes.
Status writeJournal(PatchFile& file, DumpLines& lines, JournalWriter& journal,
                    const JournalSubject& subject) {
  const std::uint64_t size = subject.newSize;
  if (!startJournal(journal, journalName(file.name), subject)) {
    // Made beside FILE: its folder is what refuses, as a rule.
    return failure(Fault::cannotWrite, file.name,
                   "its journal cannot be made in its folder, which a patch "
                   "in place needs",
                   journal.error);
  }
  // The journal holds the old bytes of the checked lines, and of no others.
  DumpPass pass;
  bool kept = startPass(pass, lines, lines.source.reader, PassWatch::compare);
  std::uint64_t start = 0, end = 0;
  bool any = false;
  // Runs of lines that follow each other make one record.
  auto keepRun = [&] {
    std::uint64_t stop = end < file.size ? end : file.size;
    return !any || start >= stop ||
           journalRange(journal, file.handle, start, stop - start);
  };
  while (kept && nextPassLine(pass)) {
    LineBytes b;
    if (!passWrite(pass, b) || !b.count) continue;
    if (any && b.offset == end) {
      end += b.count;
      continue;
    }
    kept = keepRun();
    start = b.offset;
    end = b.offset + b.count;
    any = true;
  }
  // A record that could not be written stops the pass early: the journal
  // failed, not the dump.
  endPass(pass, kept);
  Status read = passEnd(pass, "nothing was written");
  kept = kept && ok(read) && keepRun();
  if (kept && size < file.size)
    kept = journalRange(journal, file.handle, size, file.size - size);
  kept = kept && !platform::interruption() && finishJournal(journal);
  if (kept) return Status{};
  dropJournal(journal);
  if (platform::interruption()) return interruptedStatus();
  if (!ok(read)) return read;
  return failure(Fault::cannotWrite, file.name, "the journal cannot be written",
                 journal.error);
}

// A FILE with other names (hard links, maybe in other folders) carries its
// journal's path, so that a run through any of them finds the journal;
// flushed before FILE changes. Not ok, with the journal dropped, where that
// cannot be.
Status markJournal(PatchFile& file, JournalWriter& journal, bool& marked) {
  platform::FileTrust trust;
  marked = false;
  if (!platform::trustOf(file.handle, &trust) || trust.links <= 1)
    return Status{};
  char path[4096];
  bool ok = platform::resolveLinks(journal.name.c_str(), path, sizeof path) &&
            platform::writeAttribute(file.handle, journalAttribute, path,
                                     std::strlen(path)) &&
            platform::flushToDisk(file.handle);
  if (ok) {
    marked = true;
    return Status{};
  }
  int error = platform::lastError();
  Status fault =
      platform::noAttributes(error)
          ? failure(Fault::cannotWrite, file.name,
                    "has other names (hard links), and its file system keeps "
                    "no extended attributes to lead them to its journal; "
                    "nothing was written")
          : failure(Fault::cannotWrite, file.name,
                    "cannot carry the name of its journal; nothing was "
                    "written",
                    error);
  platform::removeAttribute(file.handle, journalAttribute);
  dropJournal(journal);
  return fault;
}

// The staged file gets FILE's permissions, owner and extended attributes
// (ACLs and security labels among them), or for a new FILE the mode any
// new file of the user gets. Not ok when one cannot be kept: FILE is then
// not replaced.
Status giveAttributes(Stage& stage, const char* file, platform::Handle like) {
  if (like == platform::noHandle) {
    if (platform::giveUsualMode(stage.handle)) return Status{};
    return createFailure(file, platform::lastError());
  }
  char failed[256] = "";
  if (!platform::copyAttributes(like, stage.handle))
    return failure(Fault::cannotWrite, file,
                   "cannot give its permissions to the file built anew; left "
                   "as it was",
                   platform::lastError());
  // Our own mark of a journal is no attribute of FILE's.
  if (!platform::copyExtendedAttributes(like, stage.handle, "user.tavlorn.",
                                        failed, sizeof failed))
    return failure(Fault::cannotWrite, file,
                   "cannot keep its extended attribute " + std::string(failed) +
                       " in the file built anew; left as it was",
                   platform::lastError());
  return Status{};
}

}  // namespace

Status openStage(Stage& stage, WriteBlock& block, const char* file,
                 const char* rebuilt) {
  int error = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    stage.name = stagedName(file, attempt);
    if (platform::createNew(stage.name.c_str(), &stage.handle)) {
      // Held while the run lasts: a staged file nobody holds is one that a
      // killed run left, and the next run removes it.
      platform::lockFile(stage.handle);
      stage.named = true;
      startBlocks(block, stage.handle);
      return Status{};
    }
    // Only a name in use is worth another try.
    error = platform::lastError();
    if (!platform::pathExists(stage.name.c_str())) break;
  }
  stage.handle = platform::noHandle;
  if (rebuilt)
    return failure(Fault::cannotWrite, rebuilt,
                   "cannot be built anew beside it, in its folder; left as "
                   "it was",
                   error);
  return createFailure(file, error);
}

void dropStage(Stage& stage) {
  // Removed while it is still locked: once let go, the name may be another
  // run's to remove and to take again.
  if (stage.named) platform::removeFile(stage.name.c_str());
  stage.named = false;
  if (stage.handle == platform::noHandle) return;
  platform::closeFile(stage.handle);
  stage.handle = platform::noHandle;
}

Status closeStage(Stage& stage, const char* file) {
  if (stage.handle == platform::noHandle) return Status{};
  bool closed = platform::closeFile(stage.handle);
  stage.handle = platform::noHandle;
  // A close that fails after a flush that did not is the flush failing.
  return closed ? Status{} : flushFailure(file);
}

Status sealStage(Stage& stage, WriteBlock& block, std::uint64_t size,
                 const char* file, platform::Handle like) {
  if (platform::interruption()) {
    dropStage(stage);
    return interruptedStatus();
  }
  Status sealed;
  if (!flushBlock(block))
    sealed = createFailure(file, block.error);
  else if (!platform::resizeFile(stage.handle, size))
    sealed = createFailure(file, platform::lastError());
  // Only now, with every byte written (a write clears set-id bits), may
  // others read it as FILE's readers could.
  if (ok(sealed)) sealed = giveAttributes(stage, file, like);
  if (ok(sealed) && !platform::flushToDisk(stage.handle))
    sealed = flushFailure(file);
  // The rename is the commit: a signal up to here leaves FILE as it was.
  if (ok(sealed) && platform::interruption()) sealed = interruptedStatus();
  if (!ok(sealed)) {
    dropStage(stage);
    return sealed;
  }
#if defined(_WIN32)
  // Windows renames no file that is open: there the lock ends here.
  sealed = closeStage(stage, file);
  if (!ok(sealed)) dropStage(stage);
#endif
  return sealed;
}

Status finishStage(Stage& stage, WriteBlock& block, std::uint64_t size,
                   const char* file) {
  Status finished = sealStage(stage, block, size, file, platform::noHandle);
  if (!ok(finished)) return finished;
  // A FILE that appeared while this one was built is not replaced.
  switch (platform::renameNoReplace(stage.name.c_str(), file)) {
    case platform::RenameResult::done:
      stage.named = false;
      // The new name must survive a power cut too.
      if (!platform::flushFolderOf(file)) finished = flushFailure(file);
      break;
    case platform::RenameResult::targetExists:
      finished = failure(Fault::changed, file,
                         "appeared while it was being built; left as it is");
      break;
    case platform::RenameResult::failed:
      finished = createFailure(file, platform::lastError());
      break;
  }
  if (stage.named) {
    dropStage(stage);
    return finished;
  }
  // Held to here, so that no other run takes it for a staged file that a
  // killed run left.
  Status closed = closeStage(stage, file);
  return ok(finished) ? closed : finished;
}

namespace {

const char notPutBack[] =
    "could not be put back as it was; run tavlorn-patch --recover on it";

// FILE's writing, its journal played back after a failure or a signal:
// the fault, with what the playback left said after it.
Status writeOrRollBack(PatchFile& file, DumpLines& lines, WriteBlock& block,
                       JournalWriter& journal, const JournalSubject& subject,
                       bool marked) {
  std::uint64_t size = subject.newSize;
  Status written;
  bool resized = false;
  if (size != file.size) {
    resized = platform::resizeFile(file.handle, size);
    if (!resized)
      written = resizeFailure(file.name, size, platform::lastError());
  }
  startBlocks(block, file.handle);
  if (ok(written)) written = writeLines(lines, block, file.name);
  if (ok(written)) return written;
  if (!resized && !block.wrote) {
    // Nothing of FILE changed: the journal only goes.
    dropJournal(journal);
    if (marked) platform::removeAttribute(file.handle, journalAttribute);
    return written;
  }
  if (!rollBack(journal, file.handle, subject)) {
    std::string left = withCause(notPutBack, journal.error);
    if (written.fault == Fault::interrupted)
      return failure(Fault::cannotWrite, file.name, left);
    appendText(written.after, left.c_str());
  } else if (!platform::interruption()) {
    // The caller says so for an interruption.
    appendText(written.after, "is as it was before the patch");
  }
  return written;
}

// The commit: the journal goes, or, where it cannot, the patch is undone
// rather than left for the next run to undo unseen.
Status commit(PatchFile& file, JournalWriter& journal,
              const JournalSubject& subject, bool marked) {
  switch (commitJournal(journal)) {
    case JournalCommit::done:
      // A mark left by a power cut here leads to no journal, and is
      // dropped.
      if (marked) platform::removeAttribute(file.handle, journalAttribute);
      return Status{};
    case JournalCommit::kept: {
      // Not committed: the next run would play the journal back, and undo
      // the patch unseen. It is undone now instead, and said.
      int cause = journal.error;
      if (undoUncommitted(journal, file.handle, subject))
        return failure(Fault::cannotWrite, file.name,
                       "is as it was before the patch: its journal cannot be "
                       "removed",
                       cause);
      return failure(Fault::cannotWrite, file.name, notPutBack, journal.error);
    }
    case JournalCommit::unflushed:
      break;
  }
  return failure(Fault::cannotWrite, file.name,
                 "is written, but the removal of its journal may not be on "
                 "the disk: a power cut may yet put it back",
                 journal.error);
}

}  // namespace

Status applyToExisting(PatchFile& file, DumpLines& lines, WriteBlock& block,
                       JournalWriter& journal, std::uint64_t size,
                       PhaseTrail& trail) {
  if (!file.writable)
    return failure(Fault::cannotWrite, file.name, "cannot be opened to write",
                   file.writeError);
  // The file checked is the one written; its name must still lead to it.
  platform::FileId named;
  if (!platform::identityOfPath(file.name, &named) || !(named == file.id))
    return failure(Fault::changed, file.name,
                   "was replaced while it was being checked; nothing was "
                   "written");
  JournalSubject subject;
  subject.id = file.id;
  platform::originOf(file.handle, &subject.origin);
  subject.oldSize = file.size;
  subject.newSize = size;
  // The journal pass compares the dump with the checked one before FILE
  // changes.
  bool marked = false;
  enterPhase(trail, PatchPhase::journalling);
  Status applied = writeJournal(file, lines, journal, subject);
  if (ok(applied)) applied = markJournal(file, journal, marked);
  if (!ok(applied)) return applied;
  // From here FILE changes; a failure plays the journal back.
  enterPhase(trail, PatchPhase::writing);
  applied = writeOrRollBack(file, lines, block, journal, subject, marked);
  if (ok(applied)) {
    enterPhase(trail, PatchPhase::committing);
    applied = commit(file, journal, subject, marked);
  }
  platform::closeFile(file.handle);
  file.handle = platform::noHandle;
  return applied;
}

}  // namespace tavlorn
