#include "patch/anchor_scan.h"

namespace tavlorn {

void planAnchors(AnchorTable& table, const unsigned char* const* keys,
                 std::size_t count, std::size_t window) {
  const std::size_t slots = std::size_t{1} << anchorHashBits;
  table.window = window;
  // A block in no key lets the window pass it whole but for its last two
  // bytes, which may start a key's first block.
  table.shift.assign(slots, static_cast<unsigned char>(window - 2));
  table.first.assign(slots, 0);
  table.next.assign(count, 0);
  table.keys.assign(keys, keys + count);
  // From the last key back, each put first: at each block they are in
  // order of key, and the hits come so.
  for (std::size_t k = count; k-- > 0;) {
    for (std::size_t j = 0; j + 3 <= window; ++j) {
      std::uint32_t h = blockHash(keys[k] + j);
      unsigned char by = static_cast<unsigned char>(window - 3 - j);
      if (by < table.shift[h]) table.shift[h] = by;
    }
    std::uint32_t h = blockHash(keys[k] + window - 3);
    table.next[k] = table.first[h];
    table.first[h] = static_cast<std::uint32_t>(k + 1);
  }
}

}  // namespace tavlorn
