// The header line of a hunk in a diff whose content moved: which bytes of
// OLD a stretch of NEW replaces.
//
//   "@@ -" OFFSET "h," LENGTH " +" OFFSET "h," LENGTH " @@"
//
// OFFSET is hexadecimal, as a dump line writes its offset: upper case,
// zero-filled to the diff's offset width; a reader takes any number of
// digits in either case, below 2^64. LENGTH is a decimal count of bytes.
// The hunk replaces OLD's bytes [offset, offset + length) with NEW's bytes
// [offset, offset + length); neither end may pass 2^64 - 1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlorn {

struct HunkSpan {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

struct HunkHeader {
  HunkSpan oldSpan;  // OLD's bytes
  HunkSpan newSpan;  // NEW's bytes
};

// Room for the longest header a diff writes, with its line feed: two
// offsets of up to `offsetWidth` digits (16 or more) and two 20-digit
// lengths.
constexpr std::size_t hunkHeaderRoom(std::uint32_t offsetWidth) {
  return 2 * (offsetWidth > 16 ? offsetWidth : 16) + 64;
}

// True when a line starts the way a hunk header does ("@@").
inline bool looksLikeHunkHeader(const char* line, std::size_t length) {
  return length >= 2 && line[0] == '@' && line[1] == '@';
}

// Writes the header and its line feed into text (hunkHeaderRoom bytes);
// returns its length.
std::size_t formatHunkHeader(char* text, const HunkHeader& header,
                             std::uint32_t offsetWidth);

// How a header line reads: as one; as nothing of the form; or in the form,
// but with an offset or a length (or their sum) past 2^64 - 1, which no
// file can reach.
enum class HunkHeaderRead { ok, notHeader, pastTheEnd };

// Reads a header line (without its line end; trailing blanks allowed);
// header is set only when it reads ok.
HunkHeaderRead readHunkHeader(const char* line, std::size_t length,
                              HunkHeader& header);

// True when the line reads ok.
bool parseHunkHeader(const char* line, std::size_t length, HunkHeader& header);

}  // namespace tavlorn
