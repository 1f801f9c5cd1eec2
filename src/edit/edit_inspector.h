// The data inspector (F2, Ctrl-T): the bytes from the cursor on read as
// numbers of each size, little and big endian, and as a UTF-8 character.
// A value that needs more bytes than are left shows as "--".
#pragma once

#include <cstddef>

#include "edit/line_text.h"

namespace tavlorn {

// The bytes the inspector reads at most: a u64's.
constexpr std::size_t inspectedBytes = 8;

// Row `row` (0 to inspectorRows - 1) of the inspector, for the n bytes at
// the cursor, into line:
//
//   u8  77                i8  77               UTF-8 U+004D "M"
//   u16 LE 23117          BE 19802             i16 LE 23117  BE 19802
//   u32 ... i32 ..., u64, i64, f32, f64
void inspectorLine(const unsigned char* bytes, std::size_t n, int row,
                   LineText& line);

}  // namespace tavlorn
