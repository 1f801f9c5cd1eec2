// The one pass over FILE that --relocate looks for many anchors in. Every
// anchor is seen through a key of the same length (`window`, 8 to 32
// bytes). Any place where a key is holds, somewhere in its first
// window - 3 starts, a position that is a multiple of `stride` = window - 3,
// and the four bytes there are four bytes of the key. So the pass reads the
// four bytes at every stride'th position of FILE only: a bit table of the
// keys' four-byte pieces says whether they can belong to a key, and where
// they can, the pieces alike say which keys, and where in them, to compare.
// Each place of a key is found once, from the one such position in it.
//
// The positions are independent of one another (no step waits for the one
// before it, as a table of shifts would make it), so the processor reads
// many at once; on bytes unlike the keys the pass costs a few cycles per
// stride of bytes, whatever the number of keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavlorn {

constexpr std::size_t anchorWindowMost = 32;
constexpr std::size_t anchorWindowLeast = 8;
// The bit table has 16 bits or more for each piece, and no fewer than 2^21
// (256 KiB, which stays in the cache while FILE streams past): so few pass
// that are no key's. The pieces alike are chained by a shorter hash, about
// one piece to a chain.
constexpr unsigned anchorBitsLeast = 21, anchorBitsMost = 27;
constexpr unsigned anchorChainsLeast = 14;

// A four-byte piece of a key: which key, where in it; the next alike.
struct KeyPiece {
  std::uint32_t value = 0;
  std::uint32_t key = 0, at = 0;
  std::uint32_t next = 0;  // + 1; 0 for none
};

struct AnchorTable {
  std::size_t window = 0, stride = 0;
  unsigned bitShift = 0, chainShift = 0;  // 32 - their hashes' bits
  std::vector<std::uint64_t> bits;        // by the hash's top bitsLog bits
  std::vector<std::uint32_t> first;       // by its top chainsLog: a piece, + 1
  std::vector<KeyPiece> pieces;
  std::vector<const unsigned char*> keys;
};

inline std::uint32_t pieceHash(std::uint32_t value) {
  return value * 0x9E3779B1u;
}

inline std::uint32_t pieceAt(const unsigned char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

// Makes the table for `count` keys of `window` bytes each, which stay the
// caller's while it is used.
void planAnchors(AnchorTable& table, const unsigned char* const* keys,
                 std::size_t count, std::size_t window);

// Looks at the positions from `from` (a multiple of the stride) up to
// `until` whose four bytes lie in `data`, which holds FILE's bytes from
// `dataAt` on, and
// calls hit(key, start) with the start in FILE of every place the pieces
// there say a key may be, to be compared by the caller (who may have the
// bytes in `data`, or not). Returns the first position not looked at.
// Calls hit for the pieces of keys like the four bytes `value` at `at`,
// whose bit is set: seldom, on bytes unlike the keys.
template <typename Hit>
void piecesAt(const AnchorTable& table, std::uint32_t value, std::uint64_t at,
              Hit& hit) {
  std::uint32_t chain = pieceHash(value) >> table.chainShift;
  for (std::uint32_t p = table.first[chain]; p; p = table.pieces[p - 1].next) {
    const KeyPiece& piece = table.pieces[p - 1];
    if (piece.value == value && at >= piece.at)
      hit(static_cast<std::size_t>(piece.key), at - piece.at);
  }
}

inline bool bitSet(const std::uint64_t* bits, std::uint32_t h) {
  return bits[h >> 6] >> (h & 63) & 1;
}

// The scan, with the bit table's shift known when it is the least table's
// (Shift), or read from the table (Shift 0): a shift by a constant costs
// less than one by a number the processor must move into place first.
template <unsigned Shift, typename Hit>
std::uint64_t scanWith(const AnchorTable& table, const unsigned char* data,
                       std::size_t n, std::uint64_t dataAt, std::uint64_t from,
                       std::uint64_t until, Hit& hit) {
  const std::uint64_t* bits = table.bits.data();
  const std::size_t stride = table.stride;
  const unsigned shift = Shift ? Shift : table.bitShift;
  // The first position past the last this call looks at.
  std::uint64_t end = n >= 4 ? dataAt + n - 3 : dataAt;
  if (end > until) end = until;
  std::uint64_t at = from;
  // Four positions a step, tested together: one branch for the four, which
  // on bytes unlike the keys is seldom taken.
  while (at + 3 * stride < end) {
    const unsigned char* p = data + (at - dataAt);
    std::uint32_t v0 = pieceAt(p), v1 = pieceAt(p + stride);
    std::uint32_t v2 = pieceAt(p + 2 * stride), v3 = pieceAt(p + 3 * stride);
    bool s0 = bitSet(bits, pieceHash(v0) >> shift);
    bool s1 = bitSet(bits, pieceHash(v1) >> shift);
    bool s2 = bitSet(bits, pieceHash(v2) >> shift);
    bool s3 = bitSet(bits, pieceHash(v3) >> shift);
    if (s0 | s1 | s2 | s3) {
      if (s0) piecesAt(table, v0, at, hit);
      if (s1) piecesAt(table, v1, at + stride, hit);
      if (s2) piecesAt(table, v2, at + 2 * stride, hit);
      if (s3) piecesAt(table, v3, at + 3 * stride, hit);
    }
    at += 4 * stride;
  }
  for (; at < end; at += stride) {
    std::uint32_t value = pieceAt(data + (at - dataAt));
    if (bitSet(bits, pieceHash(value) >> shift))
      piecesAt(table, value, at, hit);
  }
  return at;
}

template <typename Hit>
std::uint64_t scanAnchors(const AnchorTable& table, const unsigned char* data,
                          std::size_t n, std::uint64_t dataAt,
                          std::uint64_t from, std::uint64_t until, Hit hit) {
  if (table.bitShift == 32 - anchorBitsLeast)
    return scanWith<32 - anchorBitsLeast>(table, data, n, dataAt, from, until,
                                          hit);
  return scanWith<0>(table, data, n, dataAt, from, until, hit);
}

}  // namespace tavlorn
