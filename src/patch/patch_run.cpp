#include "patch/patch_run.h"

#include <string>

#include "patch/block_writer.h"
#include "patch/dump_lines.h"
#include "patch/patch_check.h"
#include "patch/patch_report.h"
#include "patch/patch_target.h"
#include "patch/written_ranges.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

void listOne(void*, std::uint64_t start, std::uint64_t end) {
  listRange(start, end);
}

// The ranges the lines write, merged where they meet, in order of offset.
void listRanges(DumpLines& lines, WrittenRanges& ranges) {
  if (!ranges.inOrder) {
    visitMerged(ranges, listOne, nullptr);
    return;
  }
  std::uint64_t start = 0, end = 0;
  bool any = false;
  visitWrites(lines, 0, [&](const LineBytes& b, std::uint64_t) {
    if (any && b.offset != end) listRange(start, end);
    if (!any || b.offset != end) start = b.offset;
    end = b.offset + b.count;
    any = true;
    return true;
  });
  if (any) listRange(start, end);
}

// FILE as it is now, open to write when anything is to be written;
// false, with the message, when it cannot be patched.
bool openPatchFile(PatchFile& file, const PatchOptions& options,
                   PatchReport& report) {
  file.name = options.file;
  bool writes = !options.check && !options.dryRun;
  file.writable = writes && platform::openForUpdate(options.file, &file.handle);
  bool opened =
      file.writable || platform::openForReading(options.file, &file.handle);
  int error = opened ? 0 : platform::lastError();
  file.exists = opened && platform::sizeOf(file.handle, &file.size) &&
                platform::identityOf(file.handle, &file.id);
  if (!file.exists && platform::pathExists(options.file)) {
    std::string text = "is not a file that can be read";
    if (error) text += std::string(": ") + platform::errorText(error);
    reportFile(report, options.file, text.c_str());
    return false;
  }
  if (!file.exists && options.check) {
    reportFile(report, options.file, "does not exist");
    return false;
  }
  return true;
}

// The message for a dump that cannot be read; false then.
bool reportDumpOpen(const DumpOpened& opened, PatchReport& report) {
  std::string text;
  switch (opened.status) {
    case DumpOpen::done:
      return true;
    case DumpOpen::cannotOpen:
      text = "cannot be read";
      break;
    case DumpOpen::cannotRead:
      text = "cannot be read to its end";
      break;
    case DumpOpen::cannotSpool:
      text = std::string("cannot be copied to a scratch file in ") +
             platform::scratchFolder();
      break;
  }
  if (opened.error)
    text += std::string(": ") + platform::errorText(opened.error);
  reportFile(report, report.dumpName, text.c_str());
  return false;
}

// The large parts of a run, kept out of the stack.
struct RunStorage {
  DumpLines lines;
  WriteBlock block;
};

}  // namespace

PatchExit runPatch(const PatchOptions& options) {
  static RunStorage storage;
  DumpLines& lines = storage.lines;
  WriteBlock& block = storage.block;
  lines.options = &options;
  PatchReport report;
  report.dumpName = options.dump;
  if (!reportDumpOpen(openDumpSource(lines.source, options.dump), report))
    return PatchExit::trouble;
  PatchFile file;
  if (!openPatchFile(file, options, report)) return PatchExit::trouble;
  platform::FileId dumpId;
  if (file.exists && platform::identityOf(lines.source.handle, &dumpId) &&
      dumpId == file.id) {
    // Writing the file would change the very dump being written from.
    reportFile(report, options.dump, "is the file to be patched itself");
    return PatchExit::trouble;
  }

  // Pass 1.
  if (!rewindDumpSource(lines.source)) return PatchExit::trouble;
  settleReading(lines);
  if (lines.source.reader.utf16) {
    reportFile(report, report.dumpName,
               "is UTF-16 text; save it as UTF-8 or ASCII");
    return PatchExit::trouble;
  }
  if (lines.reading.ambiguousLine) {
    reportLine(report, lines.reading.ambiguousLine, 0,
               "reads with and without the character column, as other bytes:",
               "say --hex-only or --with-text");
  }
  if (lines.reading.ambiguousLine || !rewindDumpSource(lines.source)) {
    finishReport(report);
    return PatchExit::trouble;
  }

  // Pass 2; a new FILE is written meanwhile.
  PatchCheck check{lines, file, report};
  Stage stage;
  bool building = !file.exists && !options.check && !options.dryRun;
  if (building) {
    if (!openStage(stage, block, options.file, report))
      return PatchExit::trouble;
    check.stage = &block;
  }
  checkLines(check);
  checkSizes(check);
  finishReport(report);
  if (check.trouble || check.notHeld) {
    dropStage(stage);
    return check.trouble ? PatchExit::trouble : PatchExit::notHeld;
  }
  if (asksNothing(check.tally)) {
    // Nothing to write or to hold: FILE stays as it is, or is not made.
    dropStage(stage);
    reportFile(report, report.dumpName, "no dump lines; nothing to do");
    return PatchExit::done;
  }
  if (options.check) return PatchExit::done;
  std::uint64_t size = finalSize(check.tally, file);
  if (options.dryRun) {
    listRanges(lines, check.ranges);
    listSummary(check.tally.writeLines, check.tally.writeBytes, options.file,
                file.exists, size);
    return PatchExit::done;
  }

  // Pass 3.
  bool ok = building ? finishStage(stage, block, size, options.file, report)
                     : applyToExisting(file, lines, block, size, report);
  finishReport(report);
  return ok ? PatchExit::done : PatchExit::trouble;
}

}  // namespace tavlorn
