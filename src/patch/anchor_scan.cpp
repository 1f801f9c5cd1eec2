#include "patch/anchor_scan.h"

namespace tavlorn {

void planAnchors(AnchorTable& table, const unsigned char* const* keys,
                 std::size_t count, std::size_t window) {
  table.window = window;
  table.stride = window - 3;
  std::size_t pieces = count * table.stride;
  unsigned chainsLog = anchorChainsLeast;
  while (chainsLog < anchorBitsMost && (std::size_t{1} << chainsLog) < pieces)
    ++chainsLog;
  unsigned bitsLog = chainsLog + 4;
  if (bitsLog < anchorBitsLeast) bitsLog = anchorBitsLeast;
  if (bitsLog > anchorBitsMost) bitsLog = anchorBitsMost;
  table.bitShift = 32 - bitsLog;
  table.chainShift = 32 - chainsLog;
  table.bits.assign((std::size_t{1} << bitsLog) / 64, 0);
  table.first.assign(std::size_t{1} << chainsLog, 0);
  table.pieces.clear();
  table.pieces.reserve(pieces);
  table.keys.assign(keys, keys + count);
  for (std::size_t k = 0; k < count; ++k) {
    // The pieces that can hold a multiple of the stride: those starting
    // in the key's first stride bytes.
    for (std::size_t j = 0; j < table.stride; ++j) {
      KeyPiece piece;
      piece.value = pieceAt(keys[k] + j);
      piece.key = static_cast<std::uint32_t>(k);
      piece.at = static_cast<std::uint32_t>(j);
      std::uint32_t h = pieceHash(piece.value);
      std::uint32_t bit = h >> table.bitShift, chain = h >> table.chainShift;
      piece.next = table.first[chain];
      table.bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
      table.pieces.push_back(piece);
      table.first[chain] = static_cast<std::uint32_t>(table.pieces.size());
    }
  }
}

}  // namespace tavlorn
