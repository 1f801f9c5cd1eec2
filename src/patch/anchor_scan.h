// The one pass over FILE that --relocate looks for many anchors in. Every
// anchor is seen through a key of the same length (`window`, 8 to 32
// bytes). Any place where a key is holds, somewhere in its first
// window - 3 starts, a position that is a multiple of `stride` = window - 3,
// and the four bytes there are four bytes of the key. So the pass reads the
// four bytes at every stride'th position of FILE only, and a bit table of
// the keys' four-byte pieces says whether they can belong to a key. Each
// place of a key is found once, from the one such position in it.
//
// Where they can, a second piece decides: each key's piece comes with the
// key's rarest other piece (the most byte values, the fewest zeros), a few
// bytes before or after it, and the pass compares the bytes there. Bytes
// that repeat (zeros, a fill pattern) then pass the bit table at every
// position, but each costs a lookup for each distance such second pieces
// have from pieces like it (a few dozen at most), not one for each key that
// holds such bytes. Keys of the same bytes are looked for as one.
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
// that are no key's. The pieces are chained by a shorter hash, about one
// to a chain.
constexpr unsigned anchorBitsLeast = 21, anchorBitsMost = 27;
constexpr unsigned anchorChainsLeast = 14;

// The distances from pieces of one value to their second pieces.
struct PieceProbe {
  std::uint32_t value = 0;
  std::int32_t by = 0;
  std::uint32_t next = 0;  // the next with a value of the same hash, + 1
};

// A key's piece at `at`, and its second piece, `by` bytes on.
struct KeyPiece {
  std::uint32_t value = 0, second = 0;
  std::uint32_t key = 0;
  std::uint32_t next = 0;  // the next of the same three, by hash, + 1
  std::int8_t by = 0;
  std::uint8_t at = 0;
};

struct AnchorTable {
  std::size_t window = 0, stride = 0;
  unsigned bitShift = 0, chainShift = 0;  // 32 - their hashes' bits
  std::vector<std::uint64_t> bits;        // by the value's hash
  std::vector<std::uint32_t> probeFirst;  // by the value's hash: + 1
  std::vector<PieceProbe> probes;
  std::vector<std::uint32_t> pieceFirst;  // by the three's hash: + 1
  std::vector<KeyPiece> pieces;
  // Keys of the same bytes: the first of them is looked for, and each
  // names the next (+ 1).
  std::vector<std::uint32_t> same;
};

inline std::uint32_t pieceHash(std::uint32_t value) {
  return value * 0x9E3779B1u;
}

// The hash of a piece, the distance and the second piece.
inline std::uint32_t pairHash(std::uint32_t value, std::int32_t by,
                              std::uint32_t second) {
  std::uint64_t h = (std::uint64_t{value} << 32 | second) * 0x9E3779B97F4A7C15u;
  return static_cast<std::uint32_t>(h >> 32) ^
         static_cast<std::uint32_t>(by) * 0x85EBCA6Bu;
}

inline std::uint32_t pieceAt(const unsigned char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

// Makes the table for `count` keys of `window` bytes each.
void planAnchors(AnchorTable& table, const unsigned char* const* keys,
                 std::size_t count, std::size_t window);

// Calls hit(key, start) for each key (and each of the same bytes) whose
// piece is `value` at `at`, a position whose bit is set, and whose second
// piece the data holds too. A second piece outside the data cannot be part
// of a place the data's caller looks at (scanAnchors).
template <typename Hit>
void piecesAt(const AnchorTable& table, std::uint32_t value, std::uint64_t at,
              const unsigned char* data, std::uint64_t dataAt, std::size_t n,
              Hit& hit) {
  std::uint32_t chain = pieceHash(value) >> table.chainShift;
  for (std::uint32_t p = table.probeFirst[chain]; p;
       p = table.probes[p - 1].next) {
    const PieceProbe& probe = table.probes[p - 1];
    if (probe.value != value) continue;
    // The second piece's place in the data, or none: before the data's
    // start, or too near its end (at is in the data).
    std::uint64_t rel = at - dataAt;
    if (probe.by < 0 ? rel < static_cast<std::uint64_t>(-probe.by)
                     : rel + static_cast<std::uint64_t>(probe.by) + 4 > n)
      continue;
    std::uint64_t there =
        rel + static_cast<std::uint64_t>(static_cast<std::int64_t>(probe.by));
    std::uint32_t second = pieceAt(data + there);
    std::uint32_t h = pairHash(value, probe.by, second) >> table.chainShift;
    for (std::uint32_t q = table.pieceFirst[h]; q;
         q = table.pieces[q - 1].next) {
      const KeyPiece& piece = table.pieces[q - 1];
      if (piece.value != value || piece.second != second ||
          piece.by != probe.by || at < piece.at)
        continue;
      for (std::uint32_t k = piece.key + 1; k; k = table.same[k - 1])
        hit(static_cast<std::size_t>(k - 1), at - piece.at);
    }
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
      if (s0) piecesAt(table, v0, at, data, dataAt, n, hit);
      if (s1) piecesAt(table, v1, at + stride, data, dataAt, n, hit);
      if (s2) piecesAt(table, v2, at + 2 * stride, data, dataAt, n, hit);
      if (s3) piecesAt(table, v3, at + 3 * stride, data, dataAt, n, hit);
    }
    at += 4 * stride;
  }
  for (; at < end; at += stride) {
    std::uint32_t value = pieceAt(data + (at - dataAt));
    if (bitSet(bits, pieceHash(value) >> shift))
      piecesAt(table, value, at, data, dataAt, n, hit);
  }
  return at;
}

// Looks at the positions from `from` (a multiple of the stride) up to
// `until` whose four bytes lie in `data`, which holds FILE's bytes from
// `dataAt` on, and calls hit(key, start) with the start in FILE of every
// place where two pieces of a key are, to be compared whole by the caller.
// The caller gives data that holds, for each position up to `until`, the
// window - 4 bytes before it and the window bytes from it, as far as FILE
// has them: a place whose second piece lies outside is not found. Returns
// the first position not looked at.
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
