/*
 * Formats the bytes at the cursor as rows of text, one row per call to inspectorLine, which keeps
 * no state between calls. unsignedOf puts the bytes together in either order, and the signed and
 * floating values are made from its result. addPair writes one type in both orders, and
 * addCharacter shows what the bytes mean as UTF-8. The column constants line the rows up, so they
 * must leave room for the longest values.
 */
#include "edit/edit_inspector.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tavlorn {

namespace {

// Where the columns of a row start.
constexpr std::size_t secondValue = 32;
constexpr std::size_t secondKind = 58;
// The longest i32 text, " LE -2147483648" after its name, starts at column 58 and ends before 76,
// so the big-endian value fits from 80.
constexpr std::size_t fourthValue = 80;

// Takes the most significant byte first, whichever end it is at. The bytes 4D 5A give 5A4Dh,
// 23117, as little endian and 4D5Ah, 19802, as big endian.
std::uint64_t unsignedOf(const unsigned char* bytes, std::size_t size,
                         bool big) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    std::size_t at = big ? i : size - 1 - i;
    value = value << 8 | bytes[at];
  }
  return value;
}

void addSigned(LineText& line, std::uint64_t value, std::size_t size) {
  // Spreads the sign bit of a shorter number over all 64 bits: the byte FFh becomes all ones,
  // which is printed as -1. Size 8 is left out because it needs no widening and a shift by 64 is
  // undefined.
  if (size < 8 && (value >> (8 * size - 1)) & 1)
    value |= ~std::uint64_t{0} << (8 * size);
  if (value >> 63) {
    addChar(line, '-');
    // Negating as unsigned also works for the lowest i64, whose magnitude, 2 to the 63rd, does not
    // fit a signed number.
    value = ~value + 1;
  }
  addDecimal(line, value);
}

void addFloat(LineText& line, const unsigned char* bytes, std::size_t size,
              bool big) {
  std::uint64_t raw = unsignedOf(bytes, size, big);
  char text[40];
  if (size == 4) {
    std::uint32_t bits = static_cast<std::uint32_t>(raw);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // Nine digits here, and 17 for a double, are enough to tell any two different finite values
    // apart.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  } else {
    double value;
    std::memcpy(&value, &raw, sizeof value);
    std::snprintf(text, sizeof text, "%.17g", value);
  }
  addText(line, text);
}

enum class Kind { unsignedNumber, signedNumber, floating };

// "u16 LE 23117          BE 19802" from `start`.
void addPair(LineText& line, const char* name, Kind kind,
             const unsigned char* bytes, std::size_t n, std::size_t size,
             std::size_t second) {
  addText(line, name);
  for (int big = 0; big < 2; ++big) {
    if (big) padTo(line, second);
    addText(line, big ? " BE " : " LE ");
    if (n < size) {
      addText(line, "--");
    } else if (kind == Kind::floating) {
      addFloat(line, bytes, size, big != 0);
    } else if (kind == Kind::signedNumber) {
      addSigned(line, unsignedOf(bytes, size, big != 0), size);
    } else {
      addDecimal(line, unsignedOf(bytes, size, big != 0));
    }
  }
}

// The UTF-8 character that starts at bytes: its code point and length, or
// false when the bytes are no character's.
bool utf8Character(const unsigned char* bytes, std::size_t n,
                   std::uint32_t& point, std::size_t& length) {
  if (n == 0) return false;
  unsigned char lead = bytes[0];
  std::uint32_t least = 0;
  if (lead < 0x80) {
    point = lead;
    length = 1;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07u, least = 0x10000;
  } else {
    return false;
  }
  if (n < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return false;
    point = point << 6 | (bytes[i] & 0x3Fu);
  }
  // Refuses overlong forms, surrogates and points above 10FFFFh. E2 82 AC gives 20ACh and passes;
  // E0 80 AF gives 2Fh, below the 800h a three-byte form must reach.
  return point >= least && point <= 0x10FFFF &&
         !(point >= 0xD800 && point <= 0xDFFF);
}

void addCharacter(LineText& line, const unsigned char* bytes, std::size_t n) {
  addText(line, "UTF-8 ");
  std::uint32_t point = 0;
  std::size_t length = 0;
  if (n == 0) return addText(line, "--");
  // A character cut off by the end of the bytes also shows as invalid; "--" is for no bytes at
  // all.
  if (!utf8Character(bytes, n, point, length)) return addText(line, "invalid");
  addText(line, "U+");
  addHex(line, point, 4);
  // The terminal is shown ASCII only: the character itself when it is
  // printable ASCII, else its code point alone.
  if (point >= 0x20 && point <= 0x7E) {
    addText(line, " \"");
    addChar(line, static_cast<char>(point));
    addChar(line, '"');
  }
}

}  // namespace

void inspectorLine(const unsigned char* bytes, std::size_t n, int row,
                   LineText& line) {
  clearText(line);
  switch (row) {
    case 0:
      addText(line, "u8  ");
      if (n < 1) {
        addText(line, "--");
      } else {
        addDecimal(line, bytes[0]);
      }
      padTo(line, secondValue);
      addText(line, "i8  ");
      if (n < 1) {
        addText(line, "--");
      } else {
        addSigned(line, bytes[0], 1);
      }
      padTo(line, secondKind);
      addCharacter(line, bytes, n);
      break;
    case 1:
      addPair(line, "u16", Kind::unsignedNumber, bytes, n, 2, secondValue);
      padTo(line, secondKind);
      addPair(line, "i16", Kind::signedNumber, bytes, n, 2, fourthValue);
      break;
    case 2:
      addPair(line, "u32", Kind::unsignedNumber, bytes, n, 4, secondValue);
      padTo(line, secondKind);
      addPair(line, "i32", Kind::signedNumber, bytes, n, 4, fourthValue);
      break;
    case 3:
      addPair(line, "u64", Kind::unsignedNumber, bytes, n, 8, secondValue);
      break;
    case 4:
      addPair(line, "i64", Kind::signedNumber, bytes, n, 8, secondValue);
      break;
    case 5:
      addPair(line, "f32", Kind::floating, bytes, n, 4, secondValue);
      break;
    case 6:
      addPair(line, "f64", Kind::floating, bytes, n, 8, secondValue);
      break;
    // A row outside 0 to 6 leaves the line empty. A new row needs a case here and a larger
    // inspectorRows.
    default:
      break;
  }
}

}  // namespace tavlorn
