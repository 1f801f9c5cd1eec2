#include "dump/line_format.h"

#include <cstring>

namespace tavlorn {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

// "XX " for every byte value, padded to four bytes so a pair is stored with
// one fixed-size copy; the fourth byte is overwritten by the next pair.
struct HexPairTable {
  char pair[256][4];
  constexpr HexPairTable() : pair() {
    for (int b = 0; b < 256; ++b) {
      pair[b][0] = hexDigits[b >> 4];
      pair[b][1] = hexDigits[b & 15];
      pair[b][2] = ' ';
      pair[b][3] = ' ';
    }
  }
};
constexpr HexPairTable hexPairs;

}  // namespace

void makeLineLayout(const DumpSettings& settings, LineLayout& layout) {
  for (int b = 0; b < 256; ++b)
    layout.shownAs[b] = b < 0x20 ? settings.replaceChar : static_cast<char>(b);
  layout.offsetWidth = settings.offsetWidth;
  layout.noCharData = settings.noCharData;
}

unsigned offsetDigits(std::uint64_t offset) {
  unsigned digits = 1;
  while (offset >>= 4) ++digits;
  return digits;
}

std::uint32_t offsetFill(std::uint32_t offsetWidth, unsigned digits) {
  if (offsetWidth >= 0x80000000u || offsetWidth <= digits) return 0;
  return offsetWidth - digits;
}

std::size_t formatDumpLine(char* text, const LineLayout& layout,
                           std::uint64_t offset, std::uint32_t fill,
                           const unsigned char* bytes, std::size_t n,
                           std::size_t pad) {
  char* p = text;
  std::memset(p, '0', fill);
  p += fill;
  unsigned digits = offsetDigits(offset);
  for (unsigned i = digits; i-- > 0;) *p++ = hexDigits[(offset >> (4 * i)) & 15];
  std::memcpy(p, "h: ", 3);
  p += 3;
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(p, hexPairs.pair[bytes[i]], 4);
    p += 3;
  }
  std::memset(p, ' ', pad);
  p += pad;
  if (!layout.noCharData)
    for (std::size_t i = 0; i < n; ++i) *p++ = layout.shownAs[bytes[i]];
  *p++ = '\n';
  return static_cast<std::size_t>(p - text);
}

}  // namespace tavlorn
