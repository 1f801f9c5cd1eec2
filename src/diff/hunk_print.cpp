#include "diff/hunk_print.h"

#include "dump/diff_prefix.h"
#include "dump/settings.h"
#include "program/companion.h"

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

// Line `index` of OLD (or NEW), read a block at a time; null, with the
// scan's failure set, when it cannot be read.
const unsigned char* lineOf(HunkWriter& w, bool old, std::uint64_t index,
                            std::size_t& n) {
  DiffScan& scan = *w.scan;
  const DiffFile& file = old ? scan.before : scan.after;
  SideBlock& kept = old ? w.old : w.now;
  unsigned char* block = old ? scan.beforeBlock : scan.afterBlock;
  std::uint64_t at = index * scan.width;
  n = file.size - at < scan.width ? static_cast<std::size_t>(file.size - at)
                                  : scan.width;
  if (at < kept.start || at + n > kept.end) {
    std::uint64_t left = file.size - at;
    std::size_t want =
        left < diffBlockBytes ? static_cast<std::size_t>(left) : diffBlockBytes;
    kept.start = kept.end = 0;
    if (!readWhole(scan, file, block, want, at)) return nullptr;
    kept.start = at;
    kept.end = at + want;
  }
  return block + (at - kept.start);
}

void writeSide(HunkWriter& w, bool old, const LineSpan& lines,
               std::uint64_t markStart, std::uint64_t markEnd) {
  if (!lines.any) return;
  std::uint32_t width = w.scan->width;
  char sign = old ? oldSidePrefix : newSidePrefix;
  for (std::uint64_t i = lines.first; i <= lines.last && !outputStopped();
       ++i) {
    std::size_t n;
    const unsigned char* bytes = lineOf(w, old, i, n);
    if (!bytes) return;
    printSpanLine(*w.printer, sign, i * width, bytes, n, markStart, markEnd);
  }
}

// OLD's lines [from, to) as context.
void writeContext(HunkWriter& w, std::uint64_t from, std::uint64_t to) {
  std::uint32_t width = w.scan->width;
  for (std::uint64_t i = from; i < to && !outputStopped(); ++i) {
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
  DiffScan& scan = *w.scan;
  std::uint32_t width = scan.width;
  LineSpan old = linesOf(h.oldStart, h.oldLength, scan.before.size, width);
  LineSpan now = linesOf(h.newStart, h.newLength, scan.after.size, width);
  HunkHeader header;
  header.before = {h.oldStart, h.oldLength};
  header.after = {h.newStart, h.newLength};
  printHunkHeader(*w.printer, header);
  if (old.any) {
    std::uint64_t from = old.first > w.context ? old.first - w.context : 0;
    if (from < w.nextOldLine) from = w.nextOldLine;
    writeContext(w, from, old.first);
  }
  writeSide(w, true, old, h.oldStart, h.oldStart + h.oldLength);
  writeSide(w, false, now, h.newStart, h.newStart + h.newLength);
  if (!old.any) return;
  w.nextOldLine = old.last + 1;
  std::uint64_t end = old.last + 1 + w.context;
  if (end < old.last || end > stop) end = stop;
  writeContext(w, old.last + 1, end);
}

}  // namespace

void startHunkWriter(HunkWriter& writer, DiffScan& scan,
                     const DiffPrinter& printer, std::uint64_t context) {
  writer = HunkWriter{};
  writer.scan = &scan;
  // The blocks now hold each file's bytes at offsets of its own.
  scan.cacheStart = scan.cacheEnd = 0;
  writer.printer = &printer;
  writer.context = context;
}

void addHunk(HunkWriter& w, const Hunk& hunk) {
  if (w.pending) {
    Hunk& h = w.waiting;
    std::uint64_t gap = hunk.oldStart - (h.oldStart + h.oldLength);
    if (gap < w.scan->width) {
      // Closer than a line: one hunk, the bytes between in both sides.
      h.oldLength = hunk.oldStart + hunk.oldLength - h.oldStart;
      h.newLength = hunk.newStart + hunk.newLength - h.newStart;
      return;
    }
    LineSpan next = linesOf(hunk.oldStart, hunk.oldLength, w.scan->before.size,
                            w.scan->width);
    writeWaiting(w, next.first);
  }
  w.waiting = hunk;
  w.pending = true;
}

void finishHunks(HunkWriter& w) {
  if (!w.pending || outputStopped()) return;
  writeWaiting(w, lineTotal(w.scan->before.size, w.scan->width));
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
