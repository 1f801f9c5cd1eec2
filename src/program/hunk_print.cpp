#include "program/hunk_print.h"

#include "dump/diff_prefix.h"
#include "dump/settings.h"

namespace tavlorn {

namespace {

struct LineSpan {
  bool any = false;
  std::uint64_t first = 0, last = 0;  // line indexes, inclusive
};

// The lines of a file of `size` bytes that hold [start, start + length);
// for no bytes, the line at start (the last line when start is the end).
LineSpan linesOf(std::uint64_t start, std::uint64_t length, std::uint64_t size,
                 std::uint32_t width) {
  LineSpan s;
  if (size == 0) return s;
  s.any = true;
  if (length == 0) {
    s.first = s.last = (start < size ? start : size - 1) / width;
    return s;
  }
  s.first = start / width;
  s.last = (start + length - 1) / width;
  return s;
}

std::uint64_t lineTotal(std::uint64_t size, std::uint32_t width) {
  return size / width + (size % width ? 1 : 0);
}

// count bytes of OLD (or NEW) from `at`, read a block at a time; null, with
// the reader's failure kept, when they cannot be read.
const unsigned char* bytesOf(HunkWriter& w, bool old, std::uint64_t at,
                             std::size_t count) {
  const HunkSides& sides = w.sides;
  SideWindow& kept = old ? w.windows->oldSide : w.windows->newSide;
  if (at < kept.start || at + count > kept.end) {
    std::uint64_t left = (old ? sides.oldSize : sides.newSize) - at;
    std::size_t want = left < hunkWindowBytes ? static_cast<std::size_t>(left)
                                              : hunkWindowBytes;
    kept.start = kept.end = 0;
    if (!sides.read(sides.reader, old, at, kept.bytes, want)) return nullptr;
    kept.start = at;
    kept.end = at + want;
  }
  return kept.bytes + (at - kept.start);
}

// Line `index` of OLD (or NEW) and its length n.
const unsigned char* lineOf(HunkWriter& w, bool old, std::uint64_t index,
                            std::size_t& n) {
  std::uint64_t size = old ? w.sides.oldSize : w.sides.newSize;
  std::uint32_t width = w.sides.width;
  std::uint64_t at = index * width;
  n = size - at < width ? static_cast<std::size_t>(size - at) : width;
  return bytesOf(w, old, at, n);
}

// Which of a side's line's n bytes at `offset` stand out: those of the
// hunk; where both sides of the hunk are as long, only those that differ
// from the other side's byte at the same place in the hunk. False when the
// other side cannot be read.
bool markLine(HunkWriter& w, bool old, const Hunk& h, std::uint64_t offset,
              const unsigned char* bytes, std::size_t n, bool* marks) {
  std::uint64_t start = old ? h.oldStart : h.newStart;
  std::uint64_t length = old ? h.oldLength : h.newLength;
  std::uint64_t from = offset > start ? offset : start;
  std::uint64_t to = offset + n < start + length ? offset + n : start + length;
  for (std::size_t i = 0; i < n; ++i) marks[i] = false;
  if (from >= to) return true;
  std::size_t count = static_cast<std::size_t>(to - from);
  std::size_t first = static_cast<std::size_t>(from - offset);
  if (h.oldLength != h.newLength) {
    for (std::size_t i = 0; i < count; ++i) marks[first + i] = true;
    return true;
  }
  std::uint64_t otherStart = old ? h.newStart : h.oldStart;
  const unsigned char* other =
      bytesOf(w, !old, otherStart + (from - start), count);
  if (other == nullptr) return false;
  for (std::size_t i = 0; i < count; ++i)
    marks[first + i] = bytes[first + i] != other[i];
  return true;
}

void writeSide(HunkWriter& w, bool old, const LineSpan& lines, const Hunk& h) {
  if (!lines.any) return;
  std::uint32_t width = w.sides.width;
  char sign = old ? oldSidePrefix : newSidePrefix;
  bool marks[maxLineWidth];
  for (std::uint64_t i = lines.first;
       i <= lines.last && !channelStopped(*w.printer->to); ++i) {
    std::size_t n;
    const unsigned char* bytes = lineOf(w, old, i, n);
    if (!bytes) return;
    if (!w.printer->color) {
      printSpanLine(*w.printer, sign, i * width, bytes, n, 0, 0);
      continue;
    }
    // The other side's bytes come through its own block: this line's stay
    // where they are.
    if (!markLine(w, old, h, i * width, bytes, n, marks)) return;
    printMarkedLine(*w.printer, sign, i * width, bytes, n, marks);
  }
}

// OLD's lines [from, to) as context.
void writeContext(HunkWriter& w, std::uint64_t from, std::uint64_t to) {
  std::uint32_t width = w.sides.width;
  for (std::uint64_t i = from; i < to && !channelStopped(*w.printer->to); ++i) {
    std::size_t n;
    const unsigned char* bytes = lineOf(w, true, i, n);
    if (!bytes) return;
    printSpanLine(*w.printer, contextPrefix, i * width, bytes, n, 0, 0);
  }
  if (to > w.nextOldLine) w.nextOldLine = to;
}

// The waiting hunk, with its context: up to `context` lines before it that
// are not written yet, and after it up to `stop` (OLD's next hunk's first
// line, or the end).
void writeWaiting(HunkWriter& w, std::uint64_t stop) {
  const Hunk& h = w.waiting;
  std::uint32_t width = w.sides.width;
  LineSpan old = linesOf(h.oldStart, h.oldLength, w.sides.oldSize, width);
  LineSpan now = linesOf(h.newStart, h.newLength, w.sides.newSize, width);
  HunkHeader header;
  header.oldSpan = {h.oldStart, h.oldLength};
  header.newSpan = {h.newStart, h.newLength};
  printHunkHeader(*w.printer, header);
  ++w.hunks;
  w.removed += h.oldLength;
  w.added += h.newLength;
  if (old.any) {
    std::uint64_t from = old.first > w.context ? old.first - w.context : 0;
    if (from < w.nextOldLine) from = w.nextOldLine;
    writeContext(w, from, old.first);
  }
  writeSide(w, true, old, h);
  writeSide(w, false, now, h);
  if (!old.any) return;
  w.nextOldLine = old.last + 1;
  std::uint64_t end = old.last + 1 + w.context;
  if (end < old.last || end > stop) end = stop;
  writeContext(w, old.last + 1, end);
}

}  // namespace

void startHunkWriter(HunkWriter& writer, const HunkSides& sides,
                     HunkWindows& windows, const DiffPrinter& printer,
                     std::uint64_t context) {
  writer = HunkWriter{};
  writer.sides = sides;
  windows.oldSide.start = windows.oldSide.end = 0;
  windows.newSide.start = windows.newSide.end = 0;
  writer.windows = &windows;
  writer.printer = &printer;
  writer.context = context;
}

void addHunk(HunkWriter& w, const Hunk& hunk) {
  if (w.pending) {
    Hunk& h = w.waiting;
    std::uint64_t gap = hunk.oldStart - (h.oldStart + h.oldLength);
    if (gap < w.sides.width) {
      // Closer than a line: one hunk, the bytes between in both sides.
      h.oldLength = hunk.oldStart + hunk.oldLength - h.oldStart;
      h.newLength = hunk.newStart + hunk.newLength - h.newStart;
      return;
    }
    LineSpan next =
        linesOf(hunk.oldStart, hunk.oldLength, w.sides.oldSize, w.sides.width);
    writeWaiting(w, next.first);
  }
  w.waiting = hunk;
  w.pending = true;
}

void finishHunks(HunkWriter& w) {
  if (!w.pending || channelStopped(*w.printer->to)) return;
  writeWaiting(w, lineTotal(w.sides.oldSize, w.sides.width));
  w.pending = false;
}

bool keepsOffsets(const Hunk& hunk, std::uint64_t oldSize,
                  std::uint64_t newSize) {
  if (hunk.oldStart != hunk.newStart) return false;
  return hunk.oldLength == hunk.newLength ||
         (hunk.oldStart + hunk.oldLength == oldSize &&
          hunk.newStart + hunk.newLength == newSize);
}

}  // namespace tavlorn
