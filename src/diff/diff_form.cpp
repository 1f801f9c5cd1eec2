#include "diff/diff_form.h"

#include <cstdlib>

#include "program/hunk_print.h"

namespace tavlorn {

namespace {

// Adds value to the array at room (count of most), making the room first;
// false when it is full or cannot be made.
template <typename T>
bool keep(T*& room, std::size_t& count, std::size_t most, const T& value) {
  if (room == nullptr) room = static_cast<T*>(std::malloc(most * sizeof(T)));
  if (room == nullptr || count == most) return false;
  room[count++] = value;
  return true;
}

// Whether the changed lines at equal offsets from `line` on may hide a
// shift: a run of longChangeRun lines (with fewer unchanged lines between
// than changed before them), or, for files of different sizes, a
// change on the last line that holds bytes of both. False on a read failure.
bool mayHideShift(DiffScan& scan, std::uint64_t line, FormChoice& choice,
                  bool& may) {
  std::uint64_t common = scan.oldFile.size < scan.newFile.size
                             ? scan.oldFile.size
                             : scan.newFile.size;
  bool sizesDiffer = scan.oldFile.size != scan.newFile.size;
  // The last line that holds bytes of both.
  std::uint64_t last = common > 0 ? (common - 1) / scan.width : 0;
  std::uint64_t run = 0, previous = 0;
  may = false;
  for (bool any = true, first = true; any; first = false) {
    if (!keep(choice.lines, choice.lineCount, keptLinesMost, line))
      choice.linesComplete = false;
    if (sizesDiffer && common > 0 && line == last) may = true;
    // A run goes on past unchanged lines fewer than the changed ones it
    // has: content shifted by a multiple of a record's length agrees where
    // the records do, every few lines.
    run = !first && line - previous - 1 <= run ? run + 1 : 1;
    if (run >= longChangeRun) may = true;
    if (may) return true;
    previous = line;
    any = nextChangedLine(scan, line + 1, line);
  }
  return ok(scan.status);
}

}  // namespace

bool chooseForm(DiffScan& scan, Aligner& aligner, std::uint64_t first,
                FormChoice& choice) {
  choice.hunks = false;
  choice.keptCount = 0;
  choice.complete = false;
  choice.resumes = false;
  choice.lineCount = 0;
  choice.linesComplete = true;
  choice.nextLine = 0;
  bool may;
  if (!mayHideShift(scan, first, choice, may)) return false;
  if (!may) return true;
  choice.linesComplete = false;
  startAligner(aligner, scan.oldFile, scan.newFile);
  bool keptAll = true;
  Hunk hunk;
  while (nextHunk(aligner, hunk)) {
    if (!keep(choice.kept, choice.keptCount, keptHunksMost, hunk))
      keptAll = false;
    if (!keepsOffsets(hunk, scan.oldFile.size, scan.newFile.size)) {
      choice.hunks = true;
      choice.resumes = keptAll;
      return true;
    }
  }
  choice.complete = keptAll;
  return ok(aligner.status);
}

bool nextChange(FormChoice& choice, DiffScan& scan, std::uint64_t line,
                std::uint64_t& next) {
  if (!choice.linesComplete) return nextChangedLine(scan, line + 1, next);
  const std::uint64_t* lines = choice.lines;
  while (choice.nextLine < choice.lineCount && lines[choice.nextLine] <= line)
    ++choice.nextLine;
  if (choice.nextLine == choice.lineCount) return false;
  next = lines[choice.nextLine];
  return true;
}

void releaseForm(FormChoice& choice) {
  std::free(choice.kept);
  std::free(choice.lines);
  choice = FormChoice{};
}

}  // namespace tavlorn
