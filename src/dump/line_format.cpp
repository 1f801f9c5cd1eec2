#include "dump/line_format.h"

#include <cstring>

#include "dump/hex.h"

namespace tavlorn {

namespace {

// "XX " for every byte value, padded to four bytes so a pair is stored with
// one fixed-size copy; the fourth byte is overwritten by the next pair.
struct HexPairTable {
  char pair[256][4];
  constexpr HexPairTable() : pair() {
    for (int b = 0; b < 256; ++b) {
      pair[b][0] = hexDigitChars[b >> 4];
      pair[b][1] = hexDigitChars[b & 15];
      pair[b][2] = ' ';
      pair[b][3] = ' ';
    }
  }
};
constexpr HexPairTable hexPairs;

// Writes the offset field, `fill` zeros and the offset's own digits. The
// usual field of at most 32 characters is cut from a zero-padded rendering
// with one fixed-size copy; whatever the copy writes past the field is
// overwritten by the rest of the line.
char* writeOffset(char* p, std::uint64_t offset, std::uint32_t fill) {
  unsigned digits = offsetDigits(offset);
  std::size_t field = fill + digits;
  if (field <= 32) {
    // Thirty-two zeros, then the sixteen digits of this offset, then room for
    // the copy's overreach.
    char padded[80];
    std::memset(padded, '0', 32);
    for (int i = 0; i < 8; ++i)
      std::memcpy(padded + 32 + 2 * i,
                  hexPairs.pair[(offset >> (56 - 8 * i)) & 0xFF], 2);
    std::memcpy(p, padded + 48 - field, 32);
    return p + field;
  }
  std::memset(p, '0', fill);
  p += fill;
  for (unsigned i = digits; i-- > 0;)
    *p++ = hexDigitChars[(offset >> (4 * i)) & 15];
  return p;
}

// The byte columns are written through pointers marked as not aliasing, so
// the compiler keeps table and input bytes in registers instead of reloading
// them after every store.
char* writeHexColumn(char* __restrict p, const unsigned char* __restrict bytes,
                     std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(p, hexPairs.pair[bytes[i]], 4);
    p += 3;
  }
  return p;
}

// Both columns in one pass over the bytes. The pair is stored as two bytes
// and a blank, never past its own three, since the character column may
// already hold what lies beyond.
void writeBothColumns(char* __restrict hex, char* __restrict chars,
                      const char* __restrict shownAs,
                      const unsigned char* __restrict bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char b = bytes[i];
    std::memcpy(hex + 3 * i, hexPairs.pair[b], 2);
    hex[3 * i + 2] = ' ';
    chars[i] = shownAs[b];
  }
}

}  // namespace

void makeLineLayout(const DumpSettings& settings, std::uint32_t offsetWidth,
                    LineLayout& layout) {
  for (int b = 0; b < 256; ++b)
    layout.shownAs[b] = b < 0x20 ? settings.replaceChar : static_cast<char>(b);
  layout.offsetWidth = offsetWidth;
  layout.noCharData = settings.noCharData;
}

unsigned offsetDigits(std::uint64_t offset) {
#if defined(__GNUC__)
  return static_cast<unsigned>(63 - __builtin_clzll(offset | 1)) / 4 + 1;
#else
  unsigned digits = 1;
  while (offset >>= 4) ++digits;
  return digits;
#endif
}

std::uint32_t offsetFill(std::uint32_t offsetWidth, unsigned digits) {
  if (offsetWidth >= 0x80000000u || offsetWidth <= digits) return 0;
  return offsetWidth - digits;
}

std::size_t formatDumpLine(char* text, const LineLayout& layout,
                           std::uint64_t offset, std::uint32_t fill,
                           const unsigned char* bytes, std::size_t n,
                           std::size_t pad) {
  char* p = writeOffset(text, offset, fill);
  std::memcpy(p, "h: ", 3);
  p += 3;
  if (layout.noCharData) {
    p = writeHexColumn(p, bytes, n);
    if (pad > 0) std::memset(p, ' ', pad);
    p += pad;
  } else {
    char* chars = p + 3 * n + pad;
    writeBothColumns(p, chars, layout.shownAs, bytes, n);
    if (pad > 0) std::memset(p + 3 * n, ' ', pad);
    p = chars + n;
  }
  *p++ = '\n';
  return static_cast<std::size_t>(p - text);
}

}  // namespace tavlorn
