#include "patch/patch_target.h"

namespace tavlorn {

namespace {

bool writeLines(DumpLines& lines, WriteBlock& block, const char* file,
                PatchReport& report) {
  DumpReader& reader = lines.source.reader;
  while (nextDumpLine(reader)) {
    PatchLine line = classifyCurrent(lines, reader);
    if (line.role != LineRole::write) continue;
    LineBytes b = readLineBytes(lines, reader, line);
    if (!addToBlock(block, b.offset, b.bytes, b.count)) {
      reportWriteFailure(report, file, block.reached, block.linesWritten);
      return false;
    }
  }
  if (!flushBlock(block)) {
    reportWriteFailure(report, file, block.reached, block.linesWritten);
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
  for (int attempt = 0; attempt < 100; ++attempt) {
    stage.name =
        std::string(file) + ".tavlorn-patch-" + std::to_string(attempt);
    if (platform::createNew(stage.name.c_str(), &stage.handle)) {
      startBlocks(block, stage.handle);
      return true;
    }
  }
  stage.handle = platform::noHandle;
  reportFile(report, file, "cannot be created");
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
  if (!ok) reportWriteFailure(report, file, block.reached, block.linesWritten);
  if (ok && !platform::resizeFile(stage.handle, size)) {
    reportWriteFailure(report, file, size, block.linesWritten);
    ok = false;
  }
  if (ok && !platform::flushToDisk(stage.handle)) {
    reportFlushFailure(report, file);
    ok = false;
  }
  ok = platform::closeFile(stage.handle) && ok;
  if (ok && !platform::renameFile(stage.name.c_str(), file)) {
    reportFile(report, file, "cannot be created");
    ok = false;
  }
  if (!ok) platform::removeFile(stage.name.c_str());
  stage.handle = platform::noHandle;
  return ok;
}

bool applyToExisting(PatchFile& file, DumpLines& lines, WriteBlock& block,
                     std::uint64_t size, PatchReport& report) {
  platform::closeFile(file.handle);
  file.handle = platform::noHandle;
  platform::Handle target;
  if (!platform::openForUpdate(file.name, &target)) {
    reportFile(report, file.name, "cannot be opened to write");
    return false;
  }
  bool ok = size == file.size || platform::resizeFile(target, size);
  if (!ok) reportWriteFailure(report, file.name, size, 0);
  startBlocks(block, target);
  ok = ok && writeLines(lines, block, file.name, report);
  return platform::closeFile(target) && ok;
}

}  // namespace tavlorn
