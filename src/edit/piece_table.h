// The edited content as a sequence of pieces, each a stretch of one of two
// stores: FILE as it was opened, or the bytes the editor added (typed,
// pasted as hex, filled). Nothing of FILE is copied: a piece names where its
// bytes are, so that an edit costs the same in a file of 1 KiB or 1 TiB,
// and the memory grows with the number of edits, not with the file.
//
// The pieces are kept in leaves of up to leafPieces, with each leaf's
// length in bytes beside it, and each group of leafGroup leaves' length: a
// place in the content is found by summing the groups' lengths, then the
// leaves' of one group, then the pieces' of one leaf. An edit moves pieces
// within one leaf; a full leaf hands a piece to a neighbour with room, or
// is split in two, so that leaves stay well filled.
//
// Pieces that continue one another in their store are joined, so typing
// byte after byte grows one piece. A piece takes 12 bytes: offsets up to
// 2^48 (256 TiB), lengths up to 2^46 (a longer stretch is several pieces).
#pragma once

#include <cstddef>
#include <cstdint>

#include "edit/grow_array.h"

namespace tavlorn {

// Where a piece's bytes are. A piece of FILE that was copied elsewhere than
// where FILE has it (a paste) is marked, so the screen shows it as changed.
// A copy is marked too for the diff of the edits, which follows every byte
// of FILE and every added byte to the one place it has.
enum class PieceStore : std::uint8_t {
  file = 0,
  added = 1,
  fileCopy = 2,
  addedCopy = 3,
};

inline bool fromFile(PieceStore store) {
  return store == PieceStore::file || store == PieceStore::fileCopy;
}

constexpr std::uint64_t maxStoreOffset = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t maxPieceLength = (std::uint64_t{1} << 46) - 1;

// Packed: the offset in the low 48 bits, the store in the next 2, the
// length in the 46 above them.
struct Piece {
  std::uint32_t word[3] = {0, 0, 0};
};

inline std::uint64_t fromOf(const Piece& p) {
  return p.word[0] | (std::uint64_t{p.word[1] & 0xFFFF} << 32);
}
inline PieceStore storeOf(const Piece& p) {
  return static_cast<PieceStore>((p.word[1] >> 16) & 3);
}
inline std::uint64_t lengthOf(const Piece& p) {
  return (p.word[1] >> 18) | (std::uint64_t{p.word[2]} << 14);
}
inline Piece makePiece(PieceStore store, std::uint64_t from,
                       std::uint64_t length) {
  Piece p;
  p.word[0] = static_cast<std::uint32_t>(from);
  p.word[1] = static_cast<std::uint32_t>((from >> 32) & 0xFFFF) |
              static_cast<std::uint32_t>(store) << 16 |
              static_cast<std::uint32_t>(length & 0x3FFF) << 18;
  p.word[2] = static_cast<std::uint32_t>(length >> 14);
  return p;
}
inline void setLength(Piece& p, std::uint64_t length) {
  p = makePiece(storeOf(p), fromOf(p), length);
}

// True when b continues a in the same store, and both fit in one piece.
inline bool continues(const Piece& a, const Piece& b) {
  return storeOf(a) == storeOf(b) && fromOf(a) + lengthOf(a) == fromOf(b) &&
         lengthOf(a) + lengthOf(b) <= maxPieceLength;
}

constexpr std::size_t leafPieces = 128;
constexpr std::size_t leafGroup = 64;

struct PieceLeaf {
  std::size_t count = 0;
  Piece pieces[leafPieces];
};

struct PieceTable {
  GrowArray<PieceLeaf*> leaves;
  GrowArray<std::uint64_t> lengths;  // each leaf's bytes
  GrowArray<std::uint64_t> groups;   // each group of leafGroup leaves'
  std::uint64_t size = 0;
  std::uint64_t pieces = 0;
};

// A place in the table: the piece that holds byte `at` of the content, and
// how far into it the byte is. At the content's end, leaf == leaves.count.
struct PiecePlace {
  std::size_t leaf = 0;
  std::size_t index = 0;
  std::uint64_t into = 0;
};

// Makes the table hold FILE's `size` bytes (none when 0). False when the
// memory cannot be had.
bool startTable(PieceTable& table, std::uint64_t size);

void releaseTable(PieceTable& table);

// Makes `to` hold what `from` holds. False when the memory cannot be had.
bool copyTable(PieceTable& to, const PieceTable& from);

// Makes `table` hold the pieces, in order, continuing ones joined. False
// when the memory cannot be had (the table then holds none).
bool tableOf(PieceTable& table, const Piece* pieces, std::size_t count);

// The place of byte `at` (at most the size).
PiecePlace placeOf(const PieceTable& table, std::uint64_t at);

// The piece at a place, and the place after it; false at the end.
bool pieceAt(const PieceTable& table, const PiecePlace& place, Piece& piece);
void stepPlace(const PieceTable& table, PiecePlace& place);

// Removes the n bytes at `at` (they lie within the content) and appends
// the pieces that held them, in order, to `removed` (null: not wanted).
// False when memory runs out: the content is then as it was.
bool erasePieces(PieceTable& table, std::uint64_t at, std::uint64_t n,
                 GrowArray<Piece>* removed);

// Puts the pieces at `at`, in order. False when memory runs out: the
// content is then as it was.
bool insertPieces(PieceTable& table, std::uint64_t at, const Piece* pieces,
                  std::size_t count);

}  // namespace tavlorn
