#include "diff/diff_form.h"

#include "diff/hunk_print.h"

namespace tavlorn {

namespace {

// Changed lines at equal offsets from `line` on, counted until `most` is
// passed or, when stopAtRun, until a run of longChangeRun; false on a read
// failure.
bool countChanged(DiffScan& scan, std::uint64_t line, std::uint64_t most,
                  bool stopAtRun, std::uint64_t& count, bool& longRun) {
  std::uint64_t run = 0, previous = 0;
  count = 0;
  longRun = false;
  for (bool any = true; any && count <= most;) {
    ++count;
    run = count > 1 && line == previous + 1 ? run + 1 : 1;
    if (run >= longChangeRun) {
      longRun = true;
      if (stopAtRun) return true;
    }
    previous = line;
    any = nextChangedLine(scan, line + 1, line);
  }
  return !scan.failed;
}

// The lines a hunk shows on one side: those that hold its bytes, or one.
std::uint64_t sideLines(std::uint64_t start, std::uint64_t length,
                        std::uint64_t size, std::uint32_t width) {
  if (size == 0) return 0;
  if (length == 0) return 1;
  return (start + length - 1) / width - start / width + 1;
}

}  // namespace

bool chooseForm(DiffScan& scan, Aligner& aligner, std::uint64_t first,
                FormChoice& choice) {
  choice.hunks = false;
  choice.kept.clear();
  choice.complete = false;
  std::uint64_t changed;
  bool longRun;
  if (!countChanged(scan, first, ~std::uint64_t{0}, true, changed, longRun))
    return false;
  if (!longRun) return true;

  // The alignment's hunks, and the lines they would show.
  startAligner(aligner, scan.before, scan.after);
  std::uint64_t hunkLines = 0;
  bool moved = false;
  choice.complete = true;
  Hunk hunk;
  while (nextHunk(aligner, hunk)) {
    moved = moved || !keepsOffsets(hunk, scan.before.size, scan.after.size);
    hunkLines +=
        1 +
        sideLines(hunk.oldStart, hunk.oldLength, scan.before.size, scan.width) +
        sideLines(hunk.newStart, hunk.newLength, scan.after.size, scan.width);
    if (choice.kept.size() < keptHunksMost)
      choice.kept.push_back(hunk);
    else
      choice.complete = false;
  }
  if (aligner.failed) return false;
  if (!moved) return true;
  // The equal-offset form wins ties: it is the one every reader knows.
  if (!countChanged(scan, first, hunkLines, false, changed, longRun))
    return false;
  choice.hunks = changed > hunkLines;
  return true;
}

}  // namespace tavlorn
