#include "patch/anchor_scan.h"

namespace tavlorn {

void planAnchors(AnchorTable& table, const unsigned char* const* keys,
                 std::size_t count, std::size_t window) {
  const std::size_t words = std::size_t{1} << anchorWordsLog;
  table.window = window;
  table.stride = window - 3;
  table.bits.assign(words, 0);
  table.first.assign(words, 0);
  table.pieces.clear();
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
      piece.next = table.first[h >> 6];
      table.bits[h >> 6] |= std::uint64_t{1} << (h & 63);
      table.pieces.push_back(piece);
      table.first[h >> 6] = static_cast<std::uint32_t>(table.pieces.size());
    }
  }
}

}  // namespace tavlorn
