// The one pass over FILE that --relocate looks for many anchors in: every
// anchor is seen through a key of the same length (`window`, 8 to 32
// bytes), and a table of shifts over the keys' blocks of three bytes, in the
// manner of Wu and Manber, says how far the next start that any key could
// have is. A start where that is 0 is compared with the keys whose window
// ends in that block. On bytes unlike the keys the pass looks at about one
// start in window - 2, whatever the number of keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavlorn {

constexpr std::size_t anchorWindowMost = 32;
constexpr std::size_t anchorWindowLeast = 8;
constexpr unsigned anchorHashBits = 18;

struct AnchorTable {
  std::size_t window = 0;
  std::vector<unsigned char> shift;  // by the hash of a block of three
  std::vector<std::uint32_t> first;  // the first key ending so, + 1; 0: none
  std::vector<std::uint32_t> next;   // per key: the next ending alike, + 1
  std::vector<const unsigned char*> keys;
};

// The hash of the three bytes at `at`.
inline std::uint32_t blockHash(const unsigned char* at) {
  std::uint32_t v =
      at[0] | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16;
  return (v * 2654435761u) >> (32 - anchorHashBits);
}

// Makes the table for `count` keys of `window` bytes each, which stay the
// caller's while it is used.
void planAnchors(AnchorTable& table, const unsigned char* const* keys,
                 std::size_t count, std::size_t window);

// Calls hit(key, start) for every start in [0, n - window] of `data` where a
// key's bytes are, in order of start.
template <typename Hit>
void scanAnchors(const AnchorTable& table, const unsigned char* data,
                 std::size_t n, Hit hit) {
  const std::size_t w = table.window;
  if (w < 3 || n < w) return;
  const unsigned char* shift = table.shift.data();
  // The window's last byte: the block that ends there decides.
  std::size_t end = w - 1;
  while (end < n) {
    std::uint32_t h = blockHash(data + end - 2);
    unsigned char by = shift[h];
    if (by) {
      end += by;
      continue;
    }
    const unsigned char* start = data + end + 1 - w;
    for (std::uint32_t k = table.first[h]; k; k = table.next[k - 1]) {
      if (std::memcmp(table.keys[k - 1], start, w) == 0)
        hit(static_cast<std::size_t>(k - 1), end + 1 - w);
    }
    ++end;
  }
}

}  // namespace tavlorn
