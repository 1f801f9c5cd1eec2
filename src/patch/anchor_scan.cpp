#include "patch/anchor_scan.h"

#include <algorithm>
#include <numeric>

namespace tavlorn {

namespace {

// How rare a piece of four bytes is likely to be in a file: the more byte
// values it has, and the fewer bytes that fill (00, FF), the rarer.
unsigned rarity(const unsigned char* p) {
  unsigned values = 0, plain = 0;
  for (unsigned i = 0; i < 4; ++i) {
    bool seen = false;
    for (unsigned j = 0; j < i; ++j) seen = seen || p[j] == p[i];
    if (!seen) ++values;
    if (p[i] != 0x00 && p[i] != 0xFF) ++plain;
  }
  return values * 8 + plain;
}

// The key's piece to compare beside its piece at j: the rarest other one,
// the nearest of those.
std::size_t secondFor(const unsigned* rare, std::size_t pieces, std::size_t j) {
  std::size_t best = j == 0 ? 1 : 0;
  auto apart = [j](std::size_t i) { return i > j ? i - j : j - i; };
  for (std::size_t i = 0; i < pieces; ++i) {
    if (i == j) continue;
    if (rare[i] > rare[best] ||
        (rare[i] == rare[best] && apart(i) < apart(best)))
      best = i;
  }
  return best;
}

// Keys of the same bytes, chained from the first of them; true for the
// first of each.
std::vector<bool> chainSame(AnchorTable& table,
                            const unsigned char* const* keys, std::size_t count,
                            std::size_t window) {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) {
                     return std::memcmp(keys[a], keys[b], window) < 0;
                   });
  table.same.assign(count, 0);
  std::vector<bool> first(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    bool alike =
        i > 0 && std::memcmp(keys[order[i - 1]], keys[order[i]], window) == 0;
    if (alike)
      table.same[order[i - 1]] = order[i] + 1;
    else
      first[order[i]] = true;
  }
  return first;
}

void addProbe(AnchorTable& table, std::uint32_t value, std::int32_t by) {
  std::uint32_t chain = pieceHash(value) >> table.chainShift;
  for (std::uint32_t p = table.probeFirst[chain]; p;
       p = table.probes[p - 1].next) {
    const PieceProbe& probe = table.probes[p - 1];
    if (probe.value == value && probe.by == by) return;
  }
  table.probes.push_back(PieceProbe{value, by, table.probeFirst[chain]});
  table.probeFirst[chain] = static_cast<std::uint32_t>(table.probes.size());
}

}  // namespace

void planAnchors(AnchorTable& table, const unsigned char* const* keys,
                 std::size_t count, std::size_t window) {
  table.window = window;
  table.stride = window - 3;
  std::vector<bool> looked = chainSame(table, keys, count, window);
  std::size_t firsts =
      static_cast<std::size_t>(std::count(looked.begin(), looked.end(), true));
  std::size_t pieces = firsts * table.stride;
  unsigned chainsLog = anchorChainsLeast;
  while (chainsLog < anchorBitsMost && (std::size_t{1} << chainsLog) < pieces)
    ++chainsLog;
  unsigned bitsLog = chainsLog + 4;
  if (bitsLog < anchorBitsLeast) bitsLog = anchorBitsLeast;
  if (bitsLog > anchorBitsMost) bitsLog = anchorBitsMost;
  table.bitShift = 32 - bitsLog;
  table.chainShift = 32 - chainsLog;
  table.bits.assign((std::size_t{1} << bitsLog) / 64, 0);
  table.probeFirst.assign(std::size_t{1} << chainsLog, 0);
  table.pieceFirst.assign(std::size_t{1} << chainsLog, 0);
  table.probes.clear();
  table.pieces.clear();
  table.pieces.reserve(pieces);
  table.probes.reserve(pieces);
  const std::size_t kinds = window - 3;  // the key's pieces
  unsigned rare[anchorWindowMost];
  for (std::size_t k = 0; k < count; ++k) {
    if (!looked[k]) continue;
    for (std::size_t i = 0; i < kinds; ++i) rare[i] = rarity(keys[k] + i);
    // The pieces that can hold a multiple of the stride: those starting
    // in the key's first stride bytes (all of them).
    for (std::size_t j = 0; j < table.stride; ++j) {
      std::size_t other = secondFor(rare, kinds, j);
      KeyPiece piece;
      piece.value = pieceAt(keys[k] + j);
      piece.second = pieceAt(keys[k] + other);
      piece.key = static_cast<std::uint32_t>(k);
      piece.by = static_cast<std::int8_t>(static_cast<std::int32_t>(other) -
                                          static_cast<std::int32_t>(j));
      piece.at = static_cast<std::uint8_t>(j);
      std::uint32_t bit = pieceHash(piece.value) >> table.bitShift;
      table.bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
      addProbe(table, piece.value, piece.by);
      std::uint32_t chain =
          pairHash(piece.value, piece.by, piece.second) >> table.chainShift;
      piece.next = table.pieceFirst[chain];
      table.pieces.push_back(piece);
      table.pieceFirst[chain] = static_cast<std::uint32_t>(table.pieces.size());
    }
  }
}

}  // namespace tavlorn
