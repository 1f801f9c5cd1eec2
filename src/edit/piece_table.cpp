#include "edit/piece_table.h"

#include <cstdlib>
#include <new>

namespace tavlorn {

namespace {

PieceLeaf* newLeaf() {
  void* room = std::malloc(sizeof(PieceLeaf));
  return room ? new (room) PieceLeaf() : nullptr;
}

// A leaf's length changes by delta, and so does its group's.
void addLength(PieceTable& table, std::size_t leaf, std::uint64_t delta) {
  table.lengths.items[leaf] += delta;
  table.groups.items[leaf / leafGroup] += delta;
}

// The groups' lengths again, after leaves came or went.
void regroup(PieceTable& table) {
  std::size_t groups = (table.leaves.count + leafGroup - 1) / leafGroup;
  table.groups.count = groups;
  for (std::size_t g = 0; g < groups; ++g) table.groups.items[g] = 0;
  for (std::size_t i = 0; i < table.leaves.count; ++i)
    table.groups.items[i / leafGroup] += table.lengths.items[i];
}

// Makes room in the leaves' arrays for one more leaf.
bool roomForLeaf(PieceTable& table) {
  std::size_t leaves = table.leaves.count + 1;
  return reserveItems(table.leaves, leaves) &&
         reserveItems(table.lengths, leaves) &&
         reserveItems(table.groups, (leaves + leafGroup - 1) / leafGroup);
}

// Puts a leaf holding `length` bytes at index `at` of the leaves.
void addLeaf(PieceTable& table, std::size_t at, PieceLeaf* leaf,
             std::uint64_t length) {
  insertItems(table.leaves, at, &leaf, 1);
  insertItems(table.lengths, at, &length, 1);
  regroup(table);
}

// Makes room in a full leaf where `place` lies: a piece moves to a
// neighbour with room, or the leaf is split in two; `place` follows its
// piece. False when memory runs out (nothing changed).
bool makeRoom(PieceTable& table, PiecePlace& place) {
  PieceLeaf* leaf = table.leaves.items[place.leaf];
  std::size_t next = place.leaf + 1;
  if (next < table.leaves.count &&
      table.leaves.items[next]->count < leafPieces &&
      place.index < leaf->count) {
    // The last piece goes to the front of the next leaf.
    PieceLeaf* to = table.leaves.items[next];
    for (std::size_t i = to->count; i > 0; --i)
      to->pieces[i] = to->pieces[i - 1];
    to->pieces[0] = leaf->pieces[--leaf->count];
    ++to->count;
    std::uint64_t moved = lengthOf(to->pieces[0]);
    addLength(table, place.leaf, 0 - moved);
    addLength(table, next, moved);
    return true;
  }
  if (place.leaf > 0 &&
      table.leaves.items[place.leaf - 1]->count < leafPieces &&
      place.index > 0) {
    // The first piece goes to the end of the leaf before.
    PieceLeaf* to = table.leaves.items[place.leaf - 1];
    to->pieces[to->count++] = leaf->pieces[0];
    std::uint64_t moved = lengthOf(leaf->pieces[0]);
    for (std::size_t i = 1; i < leaf->count; ++i)
      leaf->pieces[i - 1] = leaf->pieces[i];
    --leaf->count;
    addLength(table, place.leaf, 0 - moved);
    addLength(table, place.leaf - 1, moved);
    --place.index;
    return true;
  }
  if (!roomForLeaf(table)) return false;
  PieceLeaf* second = newLeaf();
  if (!second) return false;
  std::size_t keep = leaf->count / 2;
  second->count = leaf->count - keep;
  std::uint64_t moved = 0;
  for (std::size_t i = 0; i < second->count; ++i) {
    second->pieces[i] = leaf->pieces[keep + i];
    moved += lengthOf(second->pieces[i]);
  }
  leaf->count = keep;
  table.lengths.items[place.leaf] -= moved;
  addLeaf(table, place.leaf + 1, second, moved);
  if (place.index >= keep) {
    ++place.leaf;
    place.index -= keep;
  }
  return true;
}

// Puts piece at (place.leaf, place.index), before the piece there; place
// then names the piece after it. The leaf must exist.
bool insertInLeaf(PieceTable& table, PiecePlace& place, const Piece& piece) {
  if (table.leaves.items[place.leaf]->count == leafPieces &&
      !makeRoom(table, place))
    return false;
  PieceLeaf* leaf = table.leaves.items[place.leaf];
  for (std::size_t i = leaf->count; i > place.index; --i)
    leaf->pieces[i] = leaf->pieces[i - 1];
  leaf->pieces[place.index] = piece;
  ++leaf->count;
  addLength(table, place.leaf, lengthOf(piece));
  ++table.pieces;
  ++place.index;
  return true;
}

// Makes a piece start at `at` and returns its place (the end's for the
// size): a piece that holds `at` further in is cut in two.
bool cutAt(PieceTable& table, std::uint64_t at, PiecePlace& place) {
  place = placeOf(table, at);
  if (place.into == 0) return true;
  Piece& whole = table.leaves.items[place.leaf]->pieces[place.index];
  Piece head = whole;
  std::uint64_t length = lengthOf(whole);
  Piece tail = makePiece(storeOf(whole), fromOf(whole) + place.into,
                         length - place.into);
  // The head keeps the leaf's first bytes; insertInLeaf counts the tail's
  // back in.
  setLength(whole, place.into);
  addLength(table, place.leaf, 0 - lengthOf(tail));
  PiecePlace after = {place.leaf, place.index + 1, 0};
  if (!insertInLeaf(table, after, tail)) {
    table.leaves.items[place.leaf]->pieces[place.index] = head;
    addLength(table, place.leaf, lengthOf(tail));
    return false;
  }
  place = {after.leaf, after.index - 1, 0};
  return true;
}

// Removes the leaf when it holds no piece.
void dropIfEmpty(PieceTable& table, std::size_t leaf) {
  if (table.leaves.items[leaf]->count != 0) return;
  std::free(table.leaves.items[leaf]);
  eraseItems(table.leaves, leaf, 1);
  eraseItems(table.lengths, leaf, 1);
  regroup(table);
}

// Appends a leaf at the end, for the builders.
PieceLeaf* appendLeaf(PieceTable& table) {
  PieceLeaf* leaf = roomForLeaf(table) ? newLeaf() : nullptr;
  if (leaf) addLeaf(table, table.leaves.count, leaf, 0);
  return leaf;
}

// Appends a piece at the end, joined to the last where it continues it,
// into leaves filled up to `fill`.
bool appendPiece(PieceTable& table, const Piece& piece, std::size_t fill) {
  std::size_t last = table.leaves.count;
  if (last > 0) {
    PieceLeaf* leaf = table.leaves.items[--last];
    Piece& before = leaf->pieces[leaf->count - 1];
    if (continues(before, piece)) {
      setLength(before, lengthOf(before) + lengthOf(piece));
      addLength(table, last, lengthOf(piece));
      table.size += lengthOf(piece);
      return true;
    }
    if (leaf->count < fill) {
      leaf->pieces[leaf->count++] = piece;
      addLength(table, last, lengthOf(piece));
      table.size += lengthOf(piece);
      ++table.pieces;
      return true;
    }
  }
  PieceLeaf* leaf = appendLeaf(table);
  if (!leaf) return false;
  leaf->count = 1;
  leaf->pieces[0] = piece;
  addLength(table, table.leaves.count - 1, lengthOf(piece));
  table.size += lengthOf(piece);
  ++table.pieces;
  return true;
}

}  // namespace

bool startTable(PieceTable& table, std::uint64_t size) {
  releaseTable(table);
  for (std::uint64_t at = 0; at < size;) {
    std::uint64_t length =
        size - at < maxPieceLength ? size - at : maxPieceLength;
    if (!appendPiece(table, makePiece(PieceStore::file, at, length),
                     leafPieces)) {
      releaseTable(table);
      return false;
    }
    at += length;
  }
  return true;
}

void releaseTable(PieceTable& table) {
  for (std::size_t i = 0; i < table.leaves.count; ++i)
    std::free(table.leaves.items[i]);
  releaseItems(table.leaves);
  releaseItems(table.lengths);
  releaseItems(table.groups);
  table.size = 0;
  table.pieces = 0;
}

bool copyTable(PieceTable& to, const PieceTable& from) {
  releaseTable(to);
  std::size_t count = from.leaves.count;
  std::size_t groups = from.groups.count;
  if (!reserveItems(to.leaves, count) || !reserveItems(to.lengths, count) ||
      !reserveItems(to.groups, groups))
    return false;
  for (std::size_t i = 0; i < count; ++i) {
    PieceLeaf* leaf = newLeaf();
    if (!leaf) {
      releaseTable(to);
      return false;
    }
    *leaf = *from.leaves.items[i];
    appendItem(to.leaves, leaf);
    appendItem(to.lengths, from.lengths.items[i]);
  }
  for (std::size_t g = 0; g < groups; ++g)
    appendItem(to.groups, from.groups.items[g]);
  to.size = from.size;
  to.pieces = from.pieces;
  return true;
}

bool tableOf(PieceTable& table, const Piece* pieces, std::size_t count) {
  releaseTable(table);
  // Leaves three quarters full, so that the edits that follow split few.
  for (std::size_t i = 0; i < count; ++i) {
    if (!appendPiece(table, pieces[i], leafPieces * 3 / 4)) {
      releaseTable(table);
      return false;
    }
  }
  return true;
}

PiecePlace placeOf(const PieceTable& table, std::uint64_t at) {
  PiecePlace place;
  std::size_t leaves = table.leaves.count;
  std::size_t group = 0;
  while (group < table.groups.count && at >= table.groups.items[group]) {
    at -= table.groups.items[group];
    ++group;
  }
  place.leaf = group * leafGroup;
  if (place.leaf >= leaves) {
    place.leaf = leaves;
    return place;
  }
  while (place.leaf < leaves && at >= table.lengths.items[place.leaf]) {
    at -= table.lengths.items[place.leaf];
    ++place.leaf;
  }
  if (place.leaf == leaves) return place;
  const PieceLeaf* leaf = table.leaves.items[place.leaf];
  while (at >= lengthOf(leaf->pieces[place.index])) {
    at -= lengthOf(leaf->pieces[place.index]);
    ++place.index;
  }
  place.into = at;
  return place;
}

bool pieceAt(const PieceTable& table, const PiecePlace& place, Piece& piece) {
  if (place.leaf >= table.leaves.count) return false;
  piece = table.leaves.items[place.leaf]->pieces[place.index];
  return true;
}

void stepPlace(const PieceTable& table, PiecePlace& place) {
  place.into = 0;
  if (++place.index < table.leaves.items[place.leaf]->count) return;
  place.index = 0;
  ++place.leaf;
}

bool erasePieces(PieceTable& table, std::uint64_t at, std::uint64_t n,
                 GrowArray<Piece>* removed) {
  if (n == 0) return true;
  PiecePlace first, end;
  // Cutting leaves the content as it is, so a failure after the first cut
  // changes nothing that can be seen.
  if (!cutAt(table, at + n, end) || !cutAt(table, at, first)) return false;
  if (removed) {
    std::size_t count = 0;
    Piece piece;
    PiecePlace p = first;
    for (std::uint64_t bytes = 0; bytes < n; stepPlace(table, p)) {
      pieceAt(table, p, piece);
      bytes += lengthOf(piece);
      ++count;
    }
    if (!reserveItems(*removed, removed->count + count)) return false;
  }
  std::uint64_t left = n;
  PiecePlace p = first;
  while (left > 0) {
    PieceLeaf* leaf = table.leaves.items[p.leaf];
    std::size_t take = 0;
    std::uint64_t bytes = 0;
    while (p.index + take < leaf->count && bytes < left) {
      const Piece& piece = leaf->pieces[p.index + take];
      if (removed) removed->items[removed->count++] = piece;
      bytes += lengthOf(piece);
      ++take;
    }
    for (std::size_t i = p.index; i + take < leaf->count; ++i)
      leaf->pieces[i] = leaf->pieces[i + take];
    leaf->count -= take;
    addLength(table, p.leaf, 0 - bytes);
    table.pieces -= take;
    left -= bytes;
    if (leaf->count == 0) {
      dropIfEmpty(table, p.leaf);  // the next leaf takes its index
    } else if (p.index == leaf->count) {
      ++p.leaf;
      p.index = 0;
    }
  }
  table.size -= n;
  return true;
}

bool insertPieces(PieceTable& table, std::uint64_t at, const Piece* pieces,
                  std::size_t count) {
  PiecePlace place;
  if (!cutAt(table, at, place)) return false;
  if (table.leaves.count == 0) {
    if (!appendLeaf(table)) return false;
    place = PiecePlace();
  } else if (place.leaf == table.leaves.count) {
    place.leaf = table.leaves.count - 1;
    place.index = table.leaves.items[place.leaf]->count;
  }
  std::uint64_t added = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Piece& piece = pieces[i];
    // The piece before the place, in this leaf or the one before.
    Piece* before = nullptr;
    std::size_t beforeLeaf = place.leaf;
    if (place.index > 0) {
      before = &table.leaves.items[place.leaf]->pieces[place.index - 1];
    } else if (place.leaf > 0) {
      beforeLeaf = place.leaf - 1;
      PieceLeaf* leaf = table.leaves.items[beforeLeaf];
      before = &leaf->pieces[leaf->count - 1];
    }
    if (before && continues(*before, piece)) {
      setLength(*before, lengthOf(*before) + lengthOf(piece));
      addLength(table, beforeLeaf, lengthOf(piece));
    } else if (!insertInLeaf(table, place, piece)) {
      // Take back what went in, so that the content is as it was.
      erasePieces(table, at, added, nullptr);
      return false;
    }
    added += lengthOf(piece);
    table.size += lengthOf(piece);
  }
  return true;
}

}  // namespace tavlorn
