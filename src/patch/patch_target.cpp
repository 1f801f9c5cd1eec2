#include "patch/patch_target.h"

#include "patch/staged_name.h"

namespace tavlorn {

namespace {

// Pass 3 proper: the writing lines of the dump, each block of it compared
// with the checked one before a line is taken from it.
bool writeLines(DumpLines& lines, WriteBlock& block, const char* file,
                PatchReport& report) {
  DumpReader& reader = lines.source.reader;
  DumpCheck check;
  check.hashes = &lines.hashes;
  reader.watch = compareBlock;
  reader.watchContext = &check;
  bool same = true;
  while (nextDumpLine(reader)) {
    if (check.changed) {
      same = false;
      break;
    }
    PatchLine line = classifyCurrent(lines, reader);
    if (line.role != LineRole::write) continue;
    LineBytes b = readLineBytes(lines, reader, line);
    if (!addToBlock(block, b.offset, b.bytes, b.count)) {
      reportWriteFailure(report, file, block.reached, block.linesWritten,
                         block.error);
      return false;
    }
  }
  reader.watch = nullptr;
  if (!same || reader.failed || !sameDump(check)) {
    // Checked just before, so only a change in the last moment: the lines
    // before it are written.
    flushBlock(block);
    reportChangedDump(report, "writing stopped");
    reportWriteFailure(report, file, block.start, block.linesWritten, 0);
    return false;
  }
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

}  // namespace

bool openStage(Stage& stage, WriteBlock& block, const char* file,
               PatchReport& report) {
  int error = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    stage.name = stagedName(file, attempt);
    if (platform::createNew(stage.name.c_str(), &stage.handle)) {
      startBlocks(block, stage.handle);
      return true;
    }
    // Only a name in use is worth another try.
    error = platform::lastError();
    if (!platform::pathExists(stage.name.c_str())) break;
  }
  stage.handle = platform::noHandle;
  reportCreateFailure(report, file, error);
  return false;
}

void dropStage(Stage& stage) {
  if (stage.handle == platform::noHandle) return;
  platform::closeFile(stage.handle);
  platform::removeFile(stage.name.c_str());
  stage.handle = platform::noHandle;
}

bool finishStage(Stage& stage, WriteBlock& block, std::uint64_t size,
                 const char* file, PatchReport& report) {
  bool ok = flushBlock(block);
  if (!ok) reportCreateFailure(report, file, block.error);
  if (ok && !platform::resizeFile(stage.handle, size)) {
    reportCreateFailure(report, file, platform::lastError());
    ok = false;
  }
  if (ok && !platform::flushToDisk(stage.handle)) {
    reportFlushFailure(report, file);
    ok = false;
  }
  ok = platform::closeFile(stage.handle) && ok;
  if (ok) {
    // A FILE that appeared while this one was built is not replaced.
    switch (platform::renameNoReplace(stage.name.c_str(), file)) {
      case platform::RenameResult::done:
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
  }
  if (!ok) platform::removeFile(stage.name.c_str());
  stage.handle = platform::noHandle;
  return ok;
}

bool applyToExisting(PatchFile& file, DumpLines& lines, WriteBlock& block,
                     std::uint64_t size, PatchReport& report) {
  if (!file.writable) {
    reportFile(report, file.name, "cannot be opened to write");
    return false;
  }
  // The file checked is the one written; its name must still lead to it.
  platform::FileId named;
  if (!platform::identityOfPath(file.name, &named) || !(named == file.id)) {
    reportFile(report, file.name,
               "was replaced while it was being checked; nothing was written");
    return false;
  }
  if (!dumpUnchanged(lines)) {
    reportChangedDump(report, "nothing was written");
    return false;
  }
  if (!rewindDumpSource(lines.source)) {
    reportFile(report, report.dumpName, "cannot be read again");
    return false;
  }
  platform::Handle target = file.handle;
  file.handle = platform::noHandle;
  bool ok = size == file.size || platform::resizeFile(target, size);
  if (!ok) reportResizeFailure(report, file.name, size, platform::lastError());
  startBlocks(block, target);
  ok = ok && writeLines(lines, block, file.name, report);
  return platform::closeFile(target) && ok;
}

}  // namespace tavlorn
