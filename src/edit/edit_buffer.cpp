#include "edit/edit_buffer.h"

#include <cstring>
#include <utility>

namespace tavlorn {

namespace {

// The pool's indexes are 32 bits wide: past that, memory has run out.
constexpr std::size_t poolMost = 0xFFFFFFFFu;

std::size_t stepEnd(const EditBuffer& b, std::size_t k) {
  return k + 1 < b.steps.count ? b.steps.items[k + 1].removedFirst
                               : b.pool.count;
}

std::uint64_t bytesIn(const EditBuffer& b, std::size_t first, std::size_t end) {
  std::uint64_t bytes = 0;
  for (std::size_t i = first; i < end; ++i) bytes += lengthOf(b.pool.items[i]);
  return bytes;
}

std::uint64_t removedBytes(const EditBuffer& b, std::size_t k) {
  const EditStep& s = b.steps.items[k];
  return bytesIn(b, s.removedFirst, s.addedFirst);
}

std::uint64_t addedBytes(const EditBuffer& b, std::size_t k) {
  return bytesIn(b, b.steps.items[k].addedFirst, stepEnd(b, k));
}

bool roomInPool(EditBuffer& b, std::size_t more) {
  return b.pool.count + more <= poolMost &&
         reserveItems(b.pool, b.pool.count + more);
}

// Drops the steps that were undone: a new edit takes their place.
void dropRedo(EditBuffer& b) {
  if (b.done == b.steps.count) return;
  b.pool.count = b.steps.items[b.done].removedFirst;
  b.steps.count = b.done;
  if (b.saved > b.done) b.savedLost = true;
}

// True when the byte at `at` is the last byte added, put in by the last
// step: the second digit of a pair may change it where it is.
bool isLastAdded(EditBuffer& b, std::uint64_t at) {
  if (b.done == 0 || b.added.count == 0 || at >= b.table.size) return false;
  const EditStep& last = b.steps.items[b.done - 1];
  std::uint64_t added = addedBytes(b, b.done - 1);
  if (added == 0 || at != stepAt(last) + added - 1) return false;
  PiecePlace place = placeOf(b.table, at);
  Piece piece;
  if (!pieceAt(b.table, place, piece)) return false;
  return storeOf(piece) == PieceStore::added &&
         fromOf(piece) + place.into == b.added.count - 1;
}

// The keystroke continues the last step: it starts where that one's bytes
// end, and both insert, or both overwrite as many bytes as they put in.
bool continuesLast(const EditBuffer& b, std::uint64_t at, std::uint64_t length,
                   std::uint64_t n) {
  if (b.done == 0) return false;
  const EditStep& last = b.steps.items[b.done - 1];
  std::uint64_t added = addedBytes(b, b.done - 1);
  if (!stepJoins(last) || at != stepAt(last) + added) return false;
  std::uint64_t removed = removedBytes(b, b.done - 1);
  if (length == 0) return removed == 0;
  return length == n && removed == added;
}

// Appends a piece to the pool, joined to the last one where it continues
// it within the same step (from `first` on).
void poolPiece(EditBuffer& b, std::size_t first, const Piece& piece) {
  if (b.pool.count > first &&
      continues(b.pool.items[b.pool.count - 1], piece)) {
    Piece& last = b.pool.items[b.pool.count - 1];
    setLength(last, lengthOf(last) + lengthOf(piece));
    return;
  }
  b.pool.items[b.pool.count++] = piece;
}

// The edit proper: the table's [at, at + length) becomes `pieces`; the
// pieces taken out are left in b.scratch.
bool applyEdit(EditBuffer& b, std::uint64_t at, std::uint64_t length,
               const Piece* pieces, std::size_t count) {
  b.scratch.count = 0;
  if (!erasePieces(b.table, at, length, &b.scratch)) return false;
  if (insertPieces(b.table, at, pieces, count)) return true;
  insertPieces(b.table, at, b.scratch.items, b.scratch.count);
  return false;
}

// Records the edit just applied (its taken pieces in b.scratch) as a step,
// or, with join, as more of the last one.
bool recordStep(EditBuffer& b, std::uint64_t at, const Piece* pieces,
                std::size_t count, bool keystroke, bool join) {
  if (!roomInPool(b, b.scratch.count + count)) return false;
  if (join) {
    EditStep& last = b.steps.items[b.done - 1];
    // The pieces it took out follow the step's own, joined where they
    // continue them (a typed run over FILE takes one piece out).
    for (std::size_t i = 0; i < b.scratch.count; ++i) {
      const Piece& taken = b.scratch.items[i];
      if (last.addedFirst > last.removedFirst &&
          continues(b.pool.items[last.addedFirst - 1], taken)) {
        Piece& before = b.pool.items[last.addedFirst - 1];
        setLength(before, lengthOf(before) + lengthOf(taken));
      } else {
        insertItems(b.pool, last.addedFirst, &taken, 1);
        ++last.addedFirst;
      }
    }
    for (std::size_t i = 0; i < count; ++i)
      poolPiece(b, last.addedFirst, pieces[i]);
    return true;
  }
  if (!reserveItems(b.steps, b.steps.count + 1)) return false;
  EditStep step;
  step.place = at << 1 | (keystroke ? 1 : 0);
  step.removedFirst = static_cast<std::uint32_t>(b.pool.count);
  for (std::size_t i = 0; i < b.scratch.count; ++i)
    poolPiece(b, step.removedFirst, b.scratch.items[i]);
  step.addedFirst = static_cast<std::uint32_t>(b.pool.count);
  for (std::size_t i = 0; i < count; ++i)
    poolPiece(b, step.addedFirst, pieces[i]);
  b.steps.items[b.steps.count++] = step;
  ++b.done;
  return true;
}

// Replaces [at, at + length) by the pieces (n bytes in all) as one edit.
bool editPieces(EditBuffer& b, std::uint64_t at, std::uint64_t length,
                const Piece* pieces, std::size_t count, std::uint64_t n,
                bool keystroke) {
  if (at > b.table.size) at = b.table.size;
  if (length > b.table.size - at) length = b.table.size - at;
  if (length == 0 && n == 0) return true;
  if (n > maxStoreOffset - (b.table.size - length)) return false;
  // A keystroke does not join across a save, so undo can stop there.
  dropRedo(b);
  bool join = keystroke && b.joinable && b.done != b.saved &&
              continuesLast(b, at, length, n);
  if (!applyEdit(b, at, length, pieces, count)) return false;
  if (!recordStep(b, at, pieces, count, keystroke, join)) {
    // Put the content back: the pieces in, the taken ones where they were.
    erasePieces(b.table, at, n, nullptr);
    insertPieces(b.table, at, b.scratch.items, b.scratch.count);
    return false;
  }
  return true;
}

// A stretch of FILE and where its copy is in the added store.
struct Kept {
  std::uint64_t start, length, copy;
};

// The piece as pieces that name the copies where it names kept bytes.
bool keepPiece(const Piece& p, const GrowArray<Kept>& kept,
               GrowArray<Piece>& out) {
  PieceStore store = storeOf(p);
  if (!fromFile(store)) return appendItem(out, p);
  std::uint64_t x = fromOf(p), end = fromOf(p) + lengthOf(p);
  std::size_t n = kept.count;
  // The first kept stretch that ends past the piece's start.
  std::size_t low = 0, high = n;
  while (low < high) {
    std::size_t mid = (low + high) / 2;
    const Kept& r = kept.items[mid];
    if (r.start + r.length <= x)
      low = mid + 1;
    else
      high = mid;
  }
  PieceStore copied =
      store == PieceStore::file ? PieceStore::added : PieceStore::addedCopy;
  for (std::size_t k = low; x < end; ++k) {
    if (k == n || kept.items[k].start >= end)
      return appendItem(out, makePiece(store, x, end - x));
    const Kept& r = kept.items[k];
    if (r.start > x) {
      if (!appendItem(out, makePiece(store, x, r.start - x))) return false;
      x = r.start;
    }
    std::uint64_t to = r.start + r.length < end ? r.start + r.length : end;
    if (!appendItem(out, makePiece(copied, r.copy + (x - r.start), to - x)))
      return false;
    x = to;
  }
  return true;
}

// The table's pieces with the kept bytes named by their copies, into `to`.
bool keepTable(const PieceTable& from, const GrowArray<Kept>& kept,
               GrowArray<Piece>& flat, PieceTable& to) {
  flat.count = 0;
  PiecePlace place;
  Piece piece;
  for (; pieceAt(from, place, piece); stepPlace(from, place))
    if (!keepPiece(piece, kept, flat)) return false;
  return tableOf(to, flat.items, flat.count);
}

}  // namespace

Status openBuffer(EditBuffer& buffer, const char* name) {
  closeBuffer(buffer);
  Status opened = openWindow(buffer.file, name);
  if (!ok(opened)) return opened;
  if (buffer.file.size > maxStoreOffset) {
    closeBuffer(buffer);
    return failure(Fault::outOfRange, name, "is larger than 256 TiB");
  }
  if (!startTable(buffer.table, buffer.file.size) ||
      !startTable(buffer.atOpen, buffer.file.size) ||
      !startTable(buffer.atSave, buffer.file.size)) {
    closeBuffer(buffer);
    return failure(Fault::noMemory, name, "out of memory");
  }
  if (!platform::identityOf(buffer.file.handle, &buffer.fileId)) {
    Status fault = failure(Fault::cannotRead, name, "", platform::lastError());
    closeBuffer(buffer);
    return fault;
  }
  return opened;
}

void closeBuffer(EditBuffer& buffer) {
  closeWindow(buffer.file);
  releaseItems(buffer.added);
  releaseTable(buffer.table);
  releaseTable(buffer.atOpen);
  releaseTable(buffer.atSave);
  releaseItems(buffer.steps);
  releaseItems(buffer.pool);
  releaseItems(buffer.clip);
  releaseItems(buffer.scratch);
  buffer.clipBytes = 0;
  buffer.joinable = false;
  buffer.done = buffer.saved = 0;
  buffer.savedLost = false;
}

std::size_t readTable(EditBuffer& buffer, const PieceTable& table,
                      std::uint64_t at, unsigned char* to, std::size_t n,
                      unsigned char* marks) {
  if (at >= table.size) return 0;
  if (n > table.size - at) n = static_cast<std::size_t>(table.size - at);
  PiecePlace place = placeOf(table, at);
  std::size_t done = 0;
  Piece piece;
  while (done < n && pieceAt(table, place, piece)) {
    std::uint64_t left = lengthOf(piece) - place.into;
    std::size_t take =
        left < n - done ? static_cast<std::size_t>(left) : n - done;
    std::uint64_t from = fromOf(piece) + place.into;
    PieceStore store = storeOf(piece);
    if (fromFile(store))
      readWindow(buffer.file, from, to + done, take);
    else
      std::memcpy(to + done, buffer.added.items + from, take);
    if (marks)
      std::memset(marks + done, store == PieceStore::file ? 0 : 1, take);
    done += take;
    stepPlace(table, place);
  }
  return done;
}

std::size_t readContent(EditBuffer& buffer, std::uint64_t at, unsigned char* to,
                        std::size_t n, unsigned char* marks) {
  return readTable(buffer, buffer.table, at, to, n, marks);
}

bool replaceBytes(EditBuffer& b, std::uint64_t at, std::uint64_t length,
                  const unsigned char* bytes, std::size_t n, EditJoin join) {
  bool keystroke = join == EditJoin::keystroke;
  // The second digit of a pair, or a byte typed again over the one just
  // typed: the added byte changes where it is, in the same step.
  if (keystroke && b.joinable && n == 1 && length == 1 && b.done != b.saved &&
      b.done == b.steps.count && isLastAdded(b, at)) {
    b.added.items[b.added.count - 1] = bytes[0];
    return true;
  }
  if (b.added.count + n > maxStoreOffset ||
      !reserveItems(b.added, b.added.count + n))
    return false;
  Piece piece = makePiece(PieceStore::added, b.added.count, n);
  std::size_t before = b.added.count;
  if (n > 0) std::memcpy(b.added.items + before, bytes, n);
  b.added.count += n;
  if (!editPieces(b, at, length, &piece, n > 0 ? 1 : 0, n, keystroke)) {
    b.added.count = before;
    return false;
  }
  b.joinable = keystroke;
  return true;
}

bool overwriteBytes(EditBuffer& buffer, std::uint64_t at,
                    const unsigned char* bytes, std::size_t n, EditJoin join) {
  std::uint64_t size = contentSize(buffer);
  if (at > size) at = size;
  std::uint64_t length = size - at < n ? size - at : n;
  return replaceBytes(buffer, at, length, bytes, n, join);
}

bool copyRange(EditBuffer& b, std::uint64_t at, std::uint64_t length) {
  if (at > b.table.size) at = b.table.size;
  if (length > b.table.size - at) length = b.table.size - at;
  b.clip.count = 0;
  b.clipBytes = 0;
  PiecePlace place = placeOf(b.table, at);
  Piece piece;
  std::uint64_t left = length;
  while (left > 0 && pieceAt(b.table, place, piece)) {
    std::uint64_t part = lengthOf(piece) - place.into;
    if (part > left) part = left;
    // A copy is the same bytes at a second place: marked as one.
    PieceStore store =
        fromFile(storeOf(piece)) ? PieceStore::fileCopy : PieceStore::addedCopy;
    if (!appendItem(b.clip,
                    makePiece(store, fromOf(piece) + place.into, part))) {
      b.clip.count = 0;
      return false;
    }
    left -= part;
    stepPlace(b.table, place);
  }
  b.clipBytes = length;
  return true;
}

bool pastePieces(EditBuffer& b, std::uint64_t at, std::uint64_t length) {
  b.joinable = false;
  return editPieces(b, at, length, b.clip.items, b.clip.count, b.clipBytes,
                    false);
}

bool undoStep(EditBuffer& b, std::uint64_t& cursor) {
  b.joinable = false;
  if (b.done == 0) return false;
  std::size_t k = b.done - 1;
  const EditStep& s = b.steps.items[k];
  std::uint64_t at = stepAt(s);
  std::size_t end = stepEnd(b, k);
  if (!erasePieces(b.table, at, addedBytes(b, k), nullptr)) return false;
  if (!insertPieces(b.table, at, b.pool.items + s.removedFirst,
                    s.addedFirst - s.removedFirst)) {
    insertPieces(b.table, at, b.pool.items + s.addedFirst, end - s.addedFirst);
    return false;
  }
  --b.done;
  cursor = at;
  return true;
}

bool redoStep(EditBuffer& b, std::uint64_t& cursor) {
  b.joinable = false;
  if (b.done == b.steps.count) return false;
  std::size_t k = b.done;
  const EditStep& s = b.steps.items[k];
  std::uint64_t at = stepAt(s);
  std::size_t end = stepEnd(b, k);
  if (!erasePieces(b.table, at, removedBytes(b, k), nullptr)) return false;
  if (!insertPieces(b.table, at, b.pool.items + s.addedFirst,
                    end - s.addedFirst)) {
    insertPieces(b.table, at, b.pool.items + s.removedFirst,
                 s.addedFirst - s.removedFirst);
    return false;
  }
  ++b.done;
  cursor = at + addedBytes(b, k);
  return true;
}

bool keepFileBytes(EditBuffer& b, const FileRange* ranges, std::size_t count) {
  GrowArray<Kept> kept;
  GrowArray<Piece> flat, pool, clip;
  GrowArray<EditStep> steps;
  PieceTable table, atOpen, atSave;
  std::size_t addedBefore = b.added.count;
  bool done = true;
  // The copies first, at the end of the added store.
  for (std::size_t i = 0; i < count && done; ++i) {
    const FileRange& r = ranges[i];
    if (r.length == 0 || r.start >= b.file.size) continue;
    std::uint64_t length = r.length;
    if (length > b.file.size - r.start) length = b.file.size - r.start;
    Kept k = {r.start, length, b.added.count};
    done = length <= maxStoreOffset - b.added.count &&
           reserveItems(b.added, b.added.count + length) &&
           readWindow(b.file, r.start, b.added.items + b.added.count,
                      static_cast<std::size_t>(length)) &&
           appendItem(kept, k);
    if (done) b.added.count += length;
  }
  done = done && keepTable(b.table, kept, flat, table) &&
         keepTable(b.atOpen, kept, flat, atOpen) &&
         keepTable(b.atSave, kept, flat, atSave) &&
         reserveItems(steps, b.steps.count);
  // The history, step by step, each step's pieces where they now fall.
  for (std::size_t k = 0; k < b.steps.count && done; ++k) {
    EditStep s = b.steps.items[k];
    std::size_t end = stepEnd(b, k);
    std::size_t first = pool.count;
    for (std::size_t j = s.removedFirst; j < s.addedFirst && done; ++j)
      done = keepPiece(b.pool.items[j], kept, pool);
    std::size_t added = pool.count;
    for (std::size_t j = s.addedFirst; j < end && done; ++j)
      done = keepPiece(b.pool.items[j], kept, pool);
    done = done && pool.count <= poolMost;
    s.removedFirst = static_cast<std::uint32_t>(first);
    s.addedFirst = static_cast<std::uint32_t>(added);
    steps.items[steps.count++] = s;
  }
  for (std::size_t j = 0; j < b.clip.count && done; ++j)
    done = keepPiece(b.clip.items[j], kept, clip);
  if (done) {
    std::swap(b.table, table);
    std::swap(b.atOpen, atOpen);
    std::swap(b.atSave, atSave);
    std::swap(b.steps, steps);
    std::swap(b.pool, pool);
    std::swap(b.clip, clip);
  } else {
    b.added.count = addedBefore;
  }
  releaseItems(kept);
  releaseItems(flat);
  releaseItems(pool);
  releaseItems(clip);
  releaseItems(steps);
  releaseTable(table);
  releaseTable(atOpen);
  releaseTable(atSave);
  return done;
}

bool findChanged(EditBuffer& b, std::uint64_t from, bool forward,
                 std::uint64_t& at) {
  PiecePlace place;
  Piece piece;
  std::uint64_t start = 0;
  bool found = false;
  if (forward) {
    // From the piece that holds `from` on.
    place = placeOf(b.table, from);
    start = from - place.into;
  }
  for (; pieceAt(b.table, place, piece); stepPlace(b.table, place)) {
    std::uint64_t end = start + lengthOf(piece);
    if (storeOf(piece) != PieceStore::file) {
      if (forward) {
        at = start > from ? start : from;
        return true;
      }
      if (start < from) {
        at = (end < from ? end : from) - 1;
        found = true;
      }
    }
    if (!forward && end >= from) break;
    start = end;
  }
  return found;
}

}  // namespace tavlorn
