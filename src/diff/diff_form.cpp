#include "diff/diff_form.h"

#include "diff/hunk_print.h"

namespace tavlorn {

namespace {

// Whether the changed lines at equal offsets from `line` on may hide a
// shift: a run of longChangeRun lines, or, for files of different sizes, a
// change on the last line that holds bytes of both. False on a read failure.
bool mayHideShift(DiffScan& scan, std::uint64_t line, FormChoice& choice,
                  bool& may) {
  std::uint64_t common =
      scan.before.size < scan.after.size ? scan.before.size : scan.after.size;
  bool sizesDiffer = scan.before.size != scan.after.size;
  // The last line that holds bytes of both.
  std::uint64_t last = common > 0 ? (common - 1) / scan.width : 0;
  std::uint64_t run = 0, previous = 0;
  may = false;
  for (bool any = true, first = true; any; first = false) {
    if (choice.lines.size() < keptLinesMost)
      choice.lines.push_back(line);
    else
      choice.linesComplete = false;
    if (sizesDiffer && common > 0 && line == last) may = true;
    run = !first && line == previous + 1 ? run + 1 : 1;
    if (run >= longChangeRun) may = true;
    if (may) return true;
    previous = line;
    any = nextChangedLine(scan, line + 1, line);
  }
  return !scan.failed;
}

}  // namespace

bool chooseForm(DiffScan& scan, Aligner& aligner, std::uint64_t first,
                FormChoice& choice) {
  choice.hunks = false;
  choice.kept.clear();
  choice.complete = false;
  choice.lines.clear();
  choice.linesComplete = true;
  choice.nextLine = 0;
  bool may;
  if (!mayHideShift(scan, first, choice, may)) return false;
  if (!may) return true;
  choice.linesComplete = false;
  startAligner(aligner, scan.before, scan.after);
  choice.complete = true;
  Hunk hunk;
  while (nextHunk(aligner, hunk)) {
    choice.hunks =
        choice.hunks || !keepsOffsets(hunk, scan.before.size, scan.after.size);
    if (choice.kept.size() < keptHunksMost)
      choice.kept.push_back(hunk);
    else
      choice.complete = false;
  }
  return !aligner.failed;
}

bool nextChange(FormChoice& choice, DiffScan& scan, std::uint64_t line,
                std::uint64_t& next) {
  if (!choice.linesComplete) return nextChangedLine(scan, line + 1, next);
  std::vector<std::uint64_t>& lines = choice.lines;
  while (choice.nextLine < lines.size() && lines[choice.nextLine] <= line)
    ++choice.nextLine;
  if (choice.nextLine == lines.size()) return false;
  next = lines[choice.nextLine];
  return true;
}

}  // namespace tavlorn
