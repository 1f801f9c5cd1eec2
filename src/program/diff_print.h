// Writes the lines of a diff to the channel it is given: a header, the size
// lines, and dump lines behind "-", "+" or a blank, laid out by the dump's own
// formatter as `tavlorn -w WIDTH` lays out the lines of a file at least WIDTH
// bytes long.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/hunk_header.h"
#include "dump/line_format.h"
#include "io/channels.h"

namespace tavlorn {

struct DiffPrinter {
  Channel* to = nullptr;
  LineLayout layout;
  std::uint32_t width = 16;
  bool color = false;
};

// One offset width for both sides: 8 digits, more when the larger file needs
// them. The character column shows "." for bytes below 0x20.
void startDiffPrinter(DiffPrinter& printer, Channel& to, std::uint32_t width,
                      std::uint64_t largerSize, bool color);

// A file's name, so that a line that shows it stays one line: as it is when
// every byte is printable and none is a blank, a backslash or a double
// quote (bytes from 0x80 on, as UTF-8 names have them, are printable here);
// else in double quotes, with \n, \r, \t, \\ and \" for those bytes and
// \xHH, two hexadecimal digits, for the other control bytes.
void printName(Channel& to, const char* name);

// "# tavlorn-diff OLD NEW", the names as printName writes them.
void printHeader(Channel& to, const char* oldPath, const char* newPath);
// "Files OLD and NEW differ", the same way.
void printBrief(Channel& to, const char* oldPath, const char* newPath);
void printSizeLine(Channel& to, char sign, std::uint64_t size);

// A line of n bytes at offset behind `sign`. With colour, the bytes that
// differ from `other` (or that it lacks) stand out.
void printDiffLine(const DiffPrinter& printer, char sign, std::uint64_t offset,
                   const unsigned char* bytes, std::size_t n,
                   const unsigned char* other, std::size_t otherCount);

// A line whose bytes from markStart to markEnd (offsets in its file) stand
// out with colour.
void printSpanLine(const DiffPrinter& printer, char sign, std::uint64_t offset,
                   const unsigned char* bytes, std::size_t n,
                   std::uint64_t markStart, std::uint64_t markEnd);

// A line with marks[i] saying which of its n bytes stand out.
void printMarkedLine(const DiffPrinter& printer, char sign,
                     std::uint64_t offset, const unsigned char* bytes,
                     std::size_t n, const bool* marks);

// The comment that ends a diff of hunks: "# 91 hunks: 6,733 bytes
// removed, 6,900 added" (OLD's bytes in them, NEW's).
void printHunkSummary(Channel& to, std::uint64_t hunks, std::uint64_t removed,
                      std::uint64_t added);

// The comment that ends a diff at equal offsets: "# 3 lines changed: 5
// bytes replaced", then ", 16 added" or ", 16 removed" for the bytes past
// the shorter file's end.
void printLineSummary(Channel& to, std::uint64_t lines, std::uint64_t replaced,
                      std::uint64_t added, std::uint64_t removed);

// "@@ -OLD,N +NEW,N @@", the offsets as wide as the lines'.
void printHunkHeader(const DiffPrinter& printer, const HunkHeader& header);

}  // namespace tavlorn
