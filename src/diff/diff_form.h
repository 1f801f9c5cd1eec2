// Which form a diff of two files takes. A pair whose bytes changed in
// place, or that grew or shrank at the end, is shown compared at equal
// offsets, each change as it is. Where content moved, everything after the
// shift differs at equal offsets; the hunks of the alignment say it in
// proportion.
//
// The choice costs one compare at equal offsets while the changed lines stay
// short runs that end before the shorter file does: a shift would change
// every line after it. Only a long run of changed lines (a block rewritten,
// or a shift), or changes that reach the end of the shorter file of two of
// different sizes, ask the alignment; its hunks are kept for the printing
// where there are not too many. A shift that the files undo within a short
// run (a byte inserted and another removed a few lines on) stays in the
// equal-offset form, which shows it in as few lines. The alignment stops
// at the first hunk that moves content, which decides the form; the
// printing takes its hunks from there, so that however many there are the
// alignment runs once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diff/align/align.h"
#include "diff/diff_scan.h"

namespace tavlorn {

// Changed lines in a row that make the alignment worth asking.
constexpr std::uint64_t longChangeRun = 64;
// Hunks kept from the choice for the printing: 8 MiB.
constexpr std::size_t keptHunksMost = std::size_t{1} << 18;
// Changed lines kept from the compare at equal offsets: 8 MiB.
constexpr std::size_t keptLinesMost = std::size_t{1} << 20;

struct FormChoice {
  bool hunks = false;  // else the equal-offset form
  // The alignment's hunks, all of them when complete; else, when resumes,
  // all up to the first that moves content, and the aligner goes on from
  // there; else it runs again. Room for keptHunksMost, taken from the C
  // library when first needed (and then none kept where there is none).
  Hunk* kept = nullptr;
  std::size_t keptCount = 0;
  bool complete = false;
  bool resumes = false;
  // The changed lines at equal offsets, in order, all of them when
  // linesComplete; else they are found again. Room for keptLinesMost.
  std::uint64_t* lines = nullptr;
  std::size_t lineCount = 0;
  bool linesComplete = false;
  std::size_t nextLine = 0;  // the printing's place in them
};

// Gives back the room of the kept hunks and lines, and forgets the choice.
void releaseForm(FormChoice& choice);

// The first changed line at equal offsets after `line`, from the kept
// lines where they are complete; false when there is none.
bool nextChange(FormChoice& choice, DiffScan& scan, std::uint64_t line,
                std::uint64_t& next);

// Chooses for files that differ, the first changed line being `first`;
// false on a read failure (in scan or aligner).
bool chooseForm(DiffScan& scan, Aligner& aligner, std::uint64_t first,
                FormChoice& choice);

}  // namespace tavlorn
