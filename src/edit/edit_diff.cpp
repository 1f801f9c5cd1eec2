#include "edit/edit_diff.h"

#include <algorithm>

#include "dump/diff_prefix.h"
#include "dump/settings.h"
#include "program/diff_print.h"

namespace tavlorn {

namespace {

bool orderOfStore(const BasePiece& a, const BasePiece& b) {
  if (storeOf(a.piece) != storeOf(b.piece))
    return storeOf(a.piece) < storeOf(b.piece);
  return fromOf(a.piece) < fromOf(b.piece);
}

// True for a piece that is no copy: its bytes have one place in any table.
bool ownPlace(const Piece& piece) {
  return storeOf(piece) == PieceStore::file ||
         storeOf(piece) == PieceStore::added;
}

// The base's own pieces (not copies), by store and offset.
bool indexBase(const PieceTable& base, EditDiffSpace& space) {
  space.base.count = 0;
  PiecePlace place;
  Piece piece;
  std::uint64_t at = 0;
  for (; pieceAt(base, place, piece); stepPlace(base, place)) {
    if (ownPlace(piece)) {
      BasePiece b;
      b.piece = piece;
      b.at = at;
      if (!appendItem(space.base, b)) return false;
    }
    at += lengthOf(piece);
  }
  std::sort(space.base.items, space.base.items + space.base.count,
            orderOfStore);
  return true;
}

// Where the hunks stand: the end of the last stretch both share.
struct Shared {
  std::uint64_t oldEnd = 0, newEnd = 0;
};

// A stretch both share: the bytes between it and the one before are a
// hunk. A stretch behind the one before in the base cannot be one (the
// edits never move a byte past another), and is left to the hunk.
bool share(EditDiffSpace& space, Shared& s, std::uint64_t oldAt,
           std::uint64_t newAt, std::uint64_t length) {
  if (oldAt < s.oldEnd || newAt < s.newEnd) return true;
  if (oldAt > s.oldEnd || newAt > s.newEnd) {
    Hunk h;
    h.oldStart = s.oldEnd;
    h.oldLength = oldAt - s.oldEnd;
    h.newStart = s.newEnd;
    h.newLength = newAt - s.newEnd;
    if (!appendItem(space.hunks, h)) return false;
  }
  s.oldEnd = oldAt + length;
  s.newEnd = newAt + length;
  return true;
}

// The stretches of a content piece at newAt that the base has too.
bool shareOf(EditDiffSpace& space, Shared& s, const Piece& piece,
             std::uint64_t newAt) {
  BasePiece key;
  key.piece = piece;
  // The first base piece of the store that ends past the piece's start.
  BasePiece* end = space.base.items + space.base.count;
  BasePiece* b = std::lower_bound(space.base.items, end, key, orderOfStore);
  PieceStore store = storeOf(piece);
  std::uint64_t first = fromOf(piece), last = first + lengthOf(piece);
  if (b != space.base.items) {
    BasePiece* before = b - 1;
    if (storeOf(before->piece) == store &&
        fromOf(before->piece) + lengthOf(before->piece) > first)
      b = before;
  }
  for (; b != end && storeOf(b->piece) == store && fromOf(b->piece) < last;
       ++b) {
    std::uint64_t baseFrom = fromOf(b->piece);
    std::uint64_t from = std::max(baseFrom, first);
    std::uint64_t to = std::min(baseFrom + lengthOf(b->piece), last);
    if (from >= to) continue;
    if (!share(space, s, b->at + (from - baseFrom), newAt + (from - first),
               to - from))
      return false;
  }
  return true;
}

struct SideReader {
  EditBuffer* buffer;
  const PieceTable* base;
};

bool readSide(void* reader, bool old, std::uint64_t at, unsigned char* to,
              std::size_t n) {
  SideReader& r = *static_cast<SideReader*>(reader);
  const PieceTable& table = old ? *r.base : r.buffer->table;
  return readTable(*r.buffer, table, at, to, n, nullptr) == n &&
         ok(r.buffer->file.status);
}

// The changed lines at equal offsets, each as its old and new sides,
// lines whose bytes came out the same left out; then the summary.
void writeLines(const HunkSides& sides, const EditDiffSpace& space,
                const DiffPrinter& printer) {
  std::uint32_t width = sides.width;
  std::uint64_t lines = 0, replaced = 0, added = 0, removed = 0;
  std::uint64_t next = 0;  // the first line not looked at yet
  std::uint64_t larger = std::max(sides.oldSize, sides.newSize);
  unsigned char oldBytes[maxLineWidth], newBytes[maxLineWidth];
  for (std::size_t k = 0; k < space.hunks.count; ++k) {
    const Hunk& h = space.hunks.items[k];
    std::uint64_t length = std::max(h.oldLength, h.newLength);
    std::uint64_t first = std::max(h.oldStart / width, next);
    std::uint64_t last = (h.oldStart + length - 1) / width;
    for (std::uint64_t line = first; line <= last; ++line) {
      std::uint64_t at = line * width;
      if (at >= larger) break;
      std::size_t b = at < sides.oldSize
                          ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                width, sides.oldSize - at))
                          : 0;
      std::size_t a = at < sides.newSize
                          ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                width, sides.newSize - at))
                          : 0;
      if ((b && !sides.read(sides.reader, true, at, oldBytes, b)) ||
          (a && !sides.read(sides.reader, false, at, newBytes, a)))
        return;
      std::size_t both = std::min(a, b);
      std::uint64_t differ = 0;
      for (std::size_t i = 0; i < both; ++i)
        differ += oldBytes[i] != newBytes[i];
      if (differ == 0 && a == b) continue;
      ++lines;
      replaced += differ;
      if (a > b) added += a - b;
      if (b > a) removed += b - a;
      if (b)
        printDiffLine(printer, oldSidePrefix, at, oldBytes, b, newBytes, a);
      if (a)
        printDiffLine(printer, newSidePrefix, at, newBytes, a, oldBytes, b);
    }
    next = last + 1;
  }
  printLineSummary(*printer.to, lines, replaced, added, removed);
}

}  // namespace

bool findEditHunks(EditBuffer& buffer, const PieceTable& base,
                   EditDiffSpace& space) {
  space.hunks.count = 0;
  if (!indexBase(base, space)) return false;
  Shared s;
  PiecePlace place;
  Piece piece;
  std::uint64_t at = 0;
  const PieceTable& now = buffer.table;
  for (; pieceAt(now, place, piece); stepPlace(now, place)) {
    if (ownPlace(piece) && !shareOf(space, s, piece, at)) return false;
    at += lengthOf(piece);
  }
  return share(space, s, base.size, now.size, 0);
}

EditDiffForm formOf(const EditDiffSpace& space, std::uint64_t baseSize,
                    std::uint64_t newSize) {
  bool sameSize = baseSize == newSize;
  bool kept = true;
  for (std::size_t k = 0; k < space.hunks.count && kept; ++k)
    kept = keepsOffsets(space.hunks.items[k], baseSize, newSize);
  if (!kept) return EditDiffForm::hunks;
  return sameSize ? EditDiffForm::inPlace : EditDiffForm::chosen;
}

void writeEditDiff(EditBuffer& buffer, const PieceTable& base,
                   EditDiffSpace& space, EditDiffForm form, const char* name,
                   Channel& to) {
  SideReader reader = {&buffer, &base};
  HunkSides sides;
  sides.width = 16;
  sides.oldSize = base.size;
  sides.newSize = buffer.table.size;
  sides.read = readSide;
  sides.reader = &reader;
  DiffPrinter printer;
  startDiffPrinter(printer, to, sides.width,
                   std::max(sides.oldSize, sides.newSize), false);
  writeText(to, "# tavlorn-edit ");
  printName(to, name);
  writeChar(to, '\n');
  bool hunks = form == EditDiffForm::hunks;
  // A save checks FILE's size whatever the form; tavlorn-diff writes the
  // sizes where they differ, and for hunks.
  if (hunks || form == EditDiffForm::inPlace ||
      sides.oldSize != sides.newSize) {
    printSizeLine(to, oldSidePrefix, sides.oldSize);
    printSizeLine(to, newSidePrefix, sides.newSize);
  }
  if (!hunks) {
    writeLines(sides, space, printer);
    return;
  }
  HunkWriter writer;
  startHunkWriter(writer, sides, space.windows, printer, 0);
  for (std::size_t k = 0; k < space.hunks.count && !channelStopped(to); ++k)
    addHunk(writer, space.hunks.items[k]);
  finishHunks(writer);
  printHunkSummary(to, writer.hunks, writer.removed, writer.added);
}

}  // namespace tavlorn
