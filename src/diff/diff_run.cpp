#include "diff/diff_run.h"

#include <cstdlib>

#include "diff/align/align.h"
#include "diff/diff_form.h"
#include "diff/diff_input.h"
#include "diff/diff_program.h"
#include "diff/diff_scan.h"
#include "dump/diff_prefix.h"
#include "dump/settings.h"
#include "io/channels.h"
#include "platform/platform.h"
#include "program/diff_print.h"
#include "program/hunk_print.h"

namespace tavlorn {

namespace {

// What the changed lines at equal offsets hold: for the summary.
struct LineTally {
  std::uint64_t lines = 0;
  std::uint64_t replaced = 0;  // bytes that differ where both files have them
  std::uint64_t added = 0, removed = 0;  // past the shorter file's end
};

void tally(LineTally& t, const unsigned char* oldBytes, std::size_t b,
           const unsigned char* newBytes, std::size_t a) {
  ++t.lines;
  std::size_t both = a < b ? a : b;
  for (std::size_t i = 0; i < both; ++i)
    if (oldBytes[i] != newBytes[i]) ++t.replaced;
  if (a > b) t.added += a - b;
  if (b > a) t.removed += b - a;
}

// A line of both files as unchanged context, or as its old and new sides
// (counted in t).
void printLine(DiffScan& scan, const DiffPrinter& printer, std::uint64_t index,
               bool changed, LineTally& t) {
  unsigned char oldBytes[maxLineWidth], newBytes[maxLineWidth];
  std::size_t b = readLineOf(scan, scan.oldFile, index, oldBytes);
  std::size_t a = readLineOf(scan, scan.newFile, index, newBytes);
  std::uint64_t offset = index * scan.width;
  if (!changed) {
    printDiffLine(printer, contextPrefix, offset, oldBytes, b, newBytes, a);
    return;
  }
  tally(t, oldBytes, b, newBytes, a);
  if (b > 0)
    printDiffLine(printer, oldSidePrefix, offset, oldBytes, b, newBytes, a);
  if (a > 0)
    printDiffLine(printer, newSidePrefix, offset, newBytes, a, oldBytes, b);
}

// Context lines from `from` up to but not including `to`; false once
// nothing more reaches the reader.
bool printContext(DiffScan& scan, const DiffPrinter& printer,
                  std::uint64_t from, std::uint64_t to) {
  LineTally none;
  for (std::uint64_t i = from; i < to && !channelStopped(*printer.to); ++i)
    printLine(scan, printer, i, false, none);
  return !channelStopped(*printer.to);
}

// Every changed line from `first` on with its context, then the summary;
// stops early when nothing more reaches the reader.
void printChanges(DiffScan& scan, FormChoice& choice,
                  const DiffPrinter& printer, std::uint64_t first,
                  std::uint64_t context) {
  LineTally t;
  std::uint64_t next = 0;  // the first line not printed yet
  std::uint64_t line = first;
  bool any = false;
  std::uint64_t previous = 0;
  for (;;) {
    if (any) {
      // The previous change's context after it, up to this change.
      std::uint64_t end = previous + 1 + context;
      if (end < previous || end > line) end = line;
      if (!printContext(scan, printer, next, end)) return;
      if (end > next) next = end;
    }
    std::uint64_t start = line > context ? line - context : 0;
    if (!printContext(scan, printer, start > next ? start : next, line)) return;
    printLine(scan, printer, line, true, t);
    next = line + 1;
    previous = line;
    any = true;
    // A full disk or a reader that went away: the rest would be lost.
    if (channelStopped(*printer.to) || !nextChange(choice, scan, line, line))
      break;
  }
  std::uint64_t end = previous + 1 + context;
  std::uint64_t lines = lineCount(scan);
  if (end < previous || end > lines) end = lines;
  if (!printContext(scan, printer, next, end) || !ok(scan.status)) return;
  printLineSummary(*printer.to, t.lines, t.replaced, t.added, t.removed);
}

// Every hunk: kept from the choice, then from the aligner that stopped
// there, or from the alignment run again; false on a read failure.
bool printHunks(DiffScan& scan, HunkWindows& windows, Aligner& aligner,
                const FormChoice& choice, const DiffPrinter& printer,
                std::uint64_t context) {
  HunkWriter writer;
  startHunkWriter(writer, sidesOf(scan), windows, printer, context);
  if (choice.complete || choice.resumes) {
    for (std::size_t i = 0; i < choice.keptCount; ++i) {
      if (channelStopped(*printer.to) || !ok(scan.status)) break;
      addHunk(writer, choice.kept[i]);
    }
  }
  if (!choice.complete) {
    if (!choice.resumes) startAligner(aligner, scan.oldFile, scan.newFile);
    Hunk hunk;
    while (!channelStopped(*printer.to) && ok(scan.status) &&
           nextHunk(aligner, hunk))
      addHunk(writer, hunk);
    if (!ok(aligner.status)) return false;
  }
  finishHunks(writer);
  if (!channelStopped(*printer.to) && ok(scan.status))
    printHunkSummary(*printer.to, writer.hunks, writer.removed, writer.added);
  return true;
}

// Why the comparison failed, said once: the alignment's fault (a read, or
// no memory), else the scan's.
void reportFailure(const DiffScan& scan, const Aligner& aligner, Channel& to) {
  writeStatus(to, diffProgram.name,
              ok(aligner.status) ? scan.status : aligner.status);
}

// The run proper; what it opens and takes, runDiff lets go of.
DiffExit compareFiles(const DiffOptions& options, DiffRun& run, Channel& output,
                      Channel& messages) {
  DiffScan& scan = run.scan;
  DiffPrinter printer;
  // The blocks are free until the comparison starts.
  Status opened = openDiffInput(scan.oldFile, options.oldPath, scan.oldBlock,
                                sizeof scan.oldBlock);
  if (ok(opened))
    opened = openDiffInput(scan.newFile, options.newPath, scan.oldBlock,
                           sizeof scan.oldBlock);
  if (!ok(opened)) {
    writeStatus(messages, diffProgram.name, opened);
    return DiffExit::trouble;
  }
  scan.width = options.width;

  progressPhase(scan.progress, "comparing", scan.newFile.size);
  std::uint64_t first;
  bool differ = nextChangedLine(scan, 0, first);
  if (!ok(scan.status)) {
    endProgress(scan.progress);
    reportFailure(scan, run.aligner, messages);
    return DiffExit::trouble;
  }
  if (!differ) return DiffExit::same;
  if (options.brief) {
    printBrief(output, options.oldPath, options.newPath);
    return DiffExit::differ;
  }

  Aligner& aligner = run.aligner;
  FormChoice& choice = run.choice;
  if (!chooseForm(scan, aligner, first, choice)) {
    endProgress(scan.progress);
    reportFailure(scan, aligner, messages);
    return DiffExit::trouble;
  }
  bool moved = choice.hunks;
  std::uint64_t larger = scan.oldFile.size > scan.newFile.size
                             ? scan.oldFile.size
                             : scan.newFile.size;
  startDiffPrinter(printer, output, options.width, larger,
                   wantColor(options.color));
  printHeader(output, options.oldPath, options.newPath);
  if (moved || scan.oldFile.size != scan.newFile.size) {
    printSizeLine(output, oldSidePrefix, scan.oldFile.size);
    printSizeLine(output, newSidePrefix, scan.newFile.size);
  }
  bool printed = true;
  if (!moved) {
    printChanges(scan, choice, printer, first, options.context);
  } else {
    printed = printHunks(scan, run.windows, aligner, choice, printer,
                         options.context);
  }
  printed = printed && ok(scan.status);
  endProgress(scan.progress);
  if (!printed) reportFailure(scan, aligner, messages);
  return printed ? DiffExit::differ : DiffExit::trouble;
}

}  // namespace

void startDiffRun(DiffRun& run) {
  closeDiffInput(run.scan.oldFile);
  closeDiffInput(run.scan.newFile);
  startDiffScan(run.scan);
  resetAligner(run.aligner);
  releaseForm(run.choice);
}

DiffExit runDiff(const DiffOptions& options, DiffRun& run, Channel& output,
                 Channel& messages) {
  startDiffRun(run);
  startProgress(run.progress, options.progress, diffProgram.name, messages,
                output);
  run.scan.progress = &run.progress;
  run.aligner.progress = &run.progress;
  DiffExit exit = compareFiles(options, run, output, messages);
  endProgress(&run.progress);
  // However the run ended: the files closed (a scratch copy goes with its
  // handle), the alignment's memory and the kept hunks and lines given back.
  closeDiffInput(run.scan.oldFile);
  closeDiffInput(run.scan.newFile);
  stopAligner(run.aligner);
  releaseForm(run.choice);
  return exit;
}

}  // namespace tavlorn
