// Writes the hunks of two files whose content moved: per hunk its header,
// OLD's context lines before it, OLD's lines that hold its OLD bytes behind
// "-", NEW's lines that hold its NEW bytes behind "+", and OLD's context
// after it. Each side's lines lie on its own file's grid of `width`-byte
// lines; a side without bytes in the hunk shows its file's line at the
// hunk's offset. Hunks closer than a line are written as one, so that no
// line is written for two hunks; no context line is written twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "program/diff_print.h"

namespace tavlorn {

// OLD's bytes [oldStart, oldStart + oldLength) became NEW's [newStart,
// newStart + newLength).
struct Hunk {
  std::uint64_t oldStart = 0, oldLength = 0;
  std::uint64_t newStart = 0, newLength = 0;
};

// What the writer holds of one file, read apart from the compare's blocks
// so that neither reads over what the other keeps: its bytes [start, end).
constexpr std::size_t hunkWindowBytes = 256 << 10;
struct SideWindow {
  std::uint64_t start = 0, end = 0;
  unsigned char bytes[hunkWindowBytes];
};

// Large: the run keeps them, out of the stack.
struct HunkWindows {
  SideWindow oldSide, newSide;
};

// Where the writer reads the two sides: tavlorn-diff's two files, or
// tavlorn-edit's content before and after its edits. The reader reads all n
// bytes of a side at `at` (within its size), or fails and keeps why: a
// diff of files keeps it in its scan.
using ReadSideFn = bool (*)(void* reader, bool old, std::uint64_t at,
                            unsigned char* to, std::size_t n);
struct HunkSides {
  std::uint32_t width = 16;
  std::uint64_t oldSize = 0, newSize = 0;
  ReadSideFn read = nullptr;
  void* reader = nullptr;
};

struct HunkWriter {
  HunkSides sides;
  HunkWindows* windows = nullptr;
  const DiffPrinter* printer = nullptr;
  std::uint64_t context = 0;
  bool pending = false;  // a hunk waits for the next, to be merged or shown
  Hunk waiting;
  std::uint64_t nextOldLine = 0;  // OLD's first line not written yet
  // The hunks written so far, and OLD's and NEW's bytes in them.
  std::uint64_t hunks = 0, removed = 0, added = 0;
};

// Starts writing hunks of the two sides through `windows`, which hold
// nothing of them yet.
void startHunkWriter(HunkWriter& writer, const HunkSides& sides,
                     HunkWindows& windows, const DiffPrinter& printer,
                     std::uint64_t context);

// Takes the next hunk in order; writes the one before it unless they merge.
void addHunk(HunkWriter& writer, const Hunk& hunk);

// Writes the hunk still waiting and its context.
void finishHunks(HunkWriter& writer);

// True when the hunk leaves both files' bytes at equal offsets: a
// replacement in place, or a change that reaches both files' ends.
bool keepsOffsets(const Hunk& hunk, std::uint64_t oldSize,
                  std::uint64_t newSize);

}  // namespace tavlorn
