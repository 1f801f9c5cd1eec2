#include "patch/patch_run.h"

#include <string>
#include <vector>

#include "io/number_text.h"
#include "patch/block_writer.h"
#include "patch/change_list.h"
#include "patch/dump_lines.h"
#include "patch/hunk_apply.h"
#include "patch/journal.h"
#include "patch/patch_check.h"
#include "patch/patch_file.h"
#include "patch/patch_phase.h"
#include "patch/patch_recovery.h"
#include "patch/patch_report.h"
#include "patch/patch_target.h"
#include "patch/relocation.h"
#include "patch/written_ranges.h"
#include "platform/platform.h"
#include "program/companion.h"

namespace tavlorn {

namespace {

void listOne(void* to, std::uint64_t start, std::uint64_t end) {
  listRange(*static_cast<Channel*>(to), start, end);
}

// What the lines would do: for lines in order of offset, the bytes that
// change; for lines out of order (a later one may write over an earlier
// one), the ranges they write, merged where they meet.
// Not ok when the dump is no longer the one checked.
Status listRanges(DumpLines& lines, WrittenRanges& ranges,
                  const PatchFile& file, Channel& to) {
  if (!ranges.inOrder) {
    visitMerged(ranges, listOne, &to);
    return Status{};
  }
  listChanges(lines, file, to);
  if (!lines.changed) return Status{};
  return changedDump(lines.source, "nothing was written");
}

// A run stopped by a signal: FILE is as it was, or a new FILE not made.
PatchExit interrupted(const PatchFile& file, PatchReport& report) {
  reportFile(report, file.name,
             file.exists ? "stopped by a signal; left as it was"
                         : "stopped by a signal; not made");
  finishReport(report);
  return PatchExit::interrupted;
}

// How a step's fault ends the run: said once, then the count of problems
// not shown; a signal's end says so instead of a fault of its own.
PatchExit endWith(const Status& status, const PatchFile& file,
                  PatchReport& report) {
  reportStatus(report, status);
  if (status.fault == Fault::interrupted || platform::interruption())
    return interrupted(file, report);
  finishReport(report);
  return PatchExit::trouble;
}

// --relocate: the hunks moved where FILE holds them, or the run refused
// (`refused` says how it ends; done when it goes on). A refusal waits for
// the check of the dump's own lines, as the lines were written: a dump that
// does not read is trouble whatever FILE holds, and says so. A FILE that
// holds every hunk's new side, moved or not, was patched before: one message
// says that.
Status relocate(const PatchOptions& options, Relocation& relocation,
                PatchCheck& check, PatchExit& refused) {
  DumpLines& lines = check.lines;
  const PatchFile& file = check.file;
  PatchReport& report = check.report;
  Relocated placed = relocateUnits(relocation, lines, file, options.check);
  if (placed == Relocated::failed)
    return platform::interruption() ? interruptedStatus() : relocation.status;
  if (placed == Relocated::placed) return Status{};
  refused = PatchExit::notHeld;
  bool applied = false;
  if (!options.check) {
    std::vector<Refusal> refusals = relocation.refusals;
    std::uint64_t more = relocation.refusedMore;
    placed = relocateUnits(relocation, lines, file, true);
    clearShifts(lines.shifts);
    if (placed == Relocated::failed)
      return platform::interruption() ? interruptedStatus() : relocation.status;
    // A diff that writes nothing holds nothing to find: FILE holds it
    // trivially, which says nothing of an earlier run.
    applied = placed == Relocated::placed && relocation.anchored > 0;
    relocation.refusals = refusals;
    relocation.refusedMore = more;
  }
  // What FILE does not hold is the relocation's to say: the check only
  // finds the dump's faults.
  check.notHeld = true;
  checkLines(check, options);
  if (platform::interruption()) return interruptedStatus();
  if (check.trouble) {
    refused = PatchExit::trouble;
  } else if (applied) {
    reportAlreadyHeld(report, file, options);
  } else {
    reportRefusals(relocation, report);
  }
  finishReport(report);
  return Status{};
}

// The run proper. FILE, the check (with its report) and the staged file
// are the caller's, which lets go of what they hold however this ends.
PatchExit patchWith(const PatchOptions& options, PatchRun& storage,
                    PatchFile& file, PatchCheck& check, Stage& stage,
                    Channel& output) {
  DumpLines& lines = storage.lines;
  WriteBlock& block = storage.block;
  PatchReport& report = check.report;
  platform::catchInterruptions();
  PhaseTrail& trail = storage.phases;
  bool writes = !options.check && !options.dryRun;
  // FILE stays locked from here to the end of the run.
  Status step = openPatchFile(file, options);
  if (!ok(step)) return endWith(step, file, report);
  enterPhase(trail, PatchPhase::recovering);
  step = settleJournal(file, writes, storage.journal, report);
  if (ok(step)) step = refreshPatchFile(file);
  if (!ok(step)) return endWith(step, file, report);
  if (options.recover) return PatchExit::done;
  step = openDumpSource(lines.source, options.dump);
  if (platform::interruption()) return interrupted(file, report);
  if (!ok(step)) return endWith(step, file, report);
  platform::FileId dumpId;
  if (file.exists && platform::identityOf(lines.source.handle, &dumpId) &&
      dumpId == file.id) {
    // Writing the file would change the very dump being written from.
    return endWith(failure(Fault::badValue, options.dump,
                           "is the file to be patched itself"),
                   file, report);
  }

  enterPhase(trail, PatchPhase::settling);
  if (!settleReading(lines, options))
    return endWith(
        failure(Fault::cannotRead, options.dump, "cannot be read again"), file,
        report);
  if (platform::interruption()) return interrupted(file, report);
  if (lines.source.reader.utf16)
    return endWith(failure(Fault::badValue, options.dump,
                           "is UTF-16 text; save it as UTF-8 or ASCII"),
                   file, report);
  if (lines.reading.nulLine) {
    char number[numberTextSize];
    numberText(number, lines.reading.nulLine, false);
    return endWith(failure(Fault::badValue, options.dump,
                           std::string("holds a NUL byte (line ") + number +
                               "): it is no dump, which is text"),
                   file, report);
  }
  if (lines.reading.ambiguousLine) {
    reportLine(report, lines.reading.ambiguousLine, 0,
               "reads with and without the character column, as other bytes:",
               "say --hex-only or --with-text");
    finishReport(report);
    return PatchExit::trouble;
  }

  // A FILE that does not exist holds nothing to move to: the run goes on
  // as without --relocate, which makes it only from a diff of an empty
  // file, or with --new.
  if (options.relocate && file.exists) {
    enterPhase(trail, PatchPhase::relocating);
    PatchExit refused = PatchExit::done;
    step = relocate(options, storage.relocation, check, refused);
    if (!ok(step)) return endWith(step, file, report);
    if (refused != PatchExit::done) return refused;
  }

  // A new FILE is written while the lines are checked.
  enterPhase(trail, PatchPhase::checking);
  bool building = !file.exists && !options.check && !options.dryRun;
  if (building) {
    step = openStage(stage, block, options.file);
    if (!ok(step)) return endWith(step, file, report);
    check.stage = &block;
  }
  checkLines(check, options);
  // A diff of hunks builds a new FILE its own way, after the check.
  if (check.tally.hunkDiff) dropStage(stage);
  if (platform::interruption()) return interrupted(file, report);
  checkSizes(check, options);
  settleNotHeld(check, options);
  finishReport(report);
  if (check.trouble || check.notHeld)
    return check.trouble ? PatchExit::trouble : PatchExit::notHeld;
  if (options.reverse && !check.tally.diffLines && !asksNothing(check.tally)) {
    // -R would write the very lines it undoes nothing of: say so rather
    // than seem to undo an edit.
    return endWith(failure(Fault::badValue, options.dump,
                           "holds no diff lines; -R undoes a tavlorn-diff"),
                   file, report);
  }
  if (!file.exists && !options.makeNew && !options.check &&
      !(check.tally.expectsSize && check.tally.oldSize == 0) &&
      !asksNothing(check.tally)) {
    // A name typed wrong would make a file: only a diff from an empty file
    // or --new makes one.
    return endWith(failure(Fault::cannotRead, file.name,
                           "No such file or directory; --new makes it"),
                   file, report);
  }
  if (asksNothing(check.tally)) {
    // Nothing to write or to hold: FILE stays as it is, or is not made.
    reportFile(report, report.dumpName, "no dump lines; nothing to do");
    return PatchExit::done;
  }
  if (options.check) {
    reportMoves(lines.shifts, report, "is at");
    return PatchExit::done;
  }
  std::uint64_t size = finalSize(check.tally, file);
  bool hunks = check.tally.hunkDiff;
  if (options.dryRun) {
    enterPhase(trail, PatchPhase::listing);
    step = hunks ? listHunks(lines, output)
                 : listRanges(lines, check.ranges, file, output);
    if (!ok(step)) return endWith(step, file, report);
    listSummary(output, hunks ? check.hunks.hunks : check.tally.writeLines,
                hunks ? "hunks" : "lines", check.tally.writeBytes, options.file,
                file.exists, size);
    reportMoves(lines.shifts, report, "would apply at");
    return PatchExit::done;
  }

  if (hunks && file.exists && !file.writable) {
    step = failure(Fault::cannotWrite, file.name, "cannot be opened to write",
                   file.writeError);
  } else if (hunks && !(file.exists && check.hunks.keepsLengths)) {
    step = applyHunks(file, lines, block, size, &storage.progress, trail);
  } else if (building) {
    enterPhase(trail, PatchPhase::replacing);
    step = finishStage(stage, block, size, options.file);
  } else {
    step = applyToExisting(file, lines, block, storage.journal, size, trail);
  }
  if (!ok(step)) return endWith(step, file, report);
  reportMoves(lines.shifts, report, "applied at");
  finishReport(report);
  return PatchExit::done;
}

}  // namespace

int exitCodeOf(PatchExit exit) {
  int code = static_cast<int>(exit);
  return exit == PatchExit::interrupted ? code + platform::interruption()
                                        : code;
}

void startPatchRun(PatchRun& run, const PatchOptions& options, Channel& output,
                   Channel& messages) {
  startDumpLines(run.lines);
  startTrail(run.phases);
  startProgress(run.progress, options.progress, "tavlorn-patch", messages,
                output);
  startBlocks(run.block, platform::noHandle);
  startJournalWriter(run.journal);
}

PatchExit runPatch(const PatchOptions& options, PatchRun& storage,
                   Channel& output, Channel& messages) {
  startPatchRun(storage, options, output, messages);
  PatchReport report;
  report.to = &messages;
  report.dumpName = options.dump;
  PatchFile file;
  PatchCheck check{storage.lines, file, report};
  Stage stage;
  PatchExit exit = patchWith(options, storage, file, check, stage, output);
  // Whatever ended the run: a staged file it did not finish goes, every
  // scratch file and the dump are closed, and FILE last, which ends its
  // lock.
  dropStage(stage);
  closeWrittenRanges(check.ranges);
  closeDumpHashes(storage.lines.hashes);
  closeDumpSource(storage.lines.source);
  releaseJournal(storage.journal);
  closePatchFile(file);
  return exit;
}

}  // namespace tavlorn
