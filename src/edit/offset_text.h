// The text typed at the go-to prompt (Ctrl-G), read as an offset:
//
//   1F2A  0x1F2A  1F2Ah    hexadecimal (the default, as offsets are shown)
//   4096.                  decimal: ends in "."
//   16K  16M  2G  1T       decimal times 1024, 1024^2, 1024^3 or 1024^4
//   +10  -0x10  +4096.     from the cursor, forward or back, in any form
//
// Blanks around it are left out; letters in either case.
#pragma once

#include <cstdint>

namespace tavlorn {

enum class OffsetMove { to, forward, back };

struct OffsetText {
  OffsetMove move = OffsetMove::to;
  std::uint64_t value = 0;
};

// Reads text into offset. Null when read, else the problem.
const char* readOffsetText(const char* text, OffsetText& offset);

// Where the offset leads from `cursor`: at most `last`, at least 0, with
// `outside` true when it had to be brought back to one of them.
std::uint64_t offsetTarget(const OffsetText& offset, std::uint64_t cursor,
                           std::uint64_t last, bool& outside);

}  // namespace tavlorn
