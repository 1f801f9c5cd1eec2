// What tavlorn-find writes to its output (the channel its printer is given):
// the groups of dump lines, laid out by the dump's own formatter as `tavlorn
// -nl -w WIDTH` lays out the same lines of the file, each after a comment line
// that tavlorn-patch skips:
//
//   # NAME: OFFSETh OFFSETh ...        (OFFSETh(N) with several patterns)
//
// and the one-line answers: an offset per hit ("[NAME:]OFFSET[ N]") and a
// count per file ("[NAME:]COUNT"), the name as grep writes it, when there
// are several files. N is the pattern's place, from 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/line_format.h"
#include "find/hit_groups.h"
#include "io/channels.h"

namespace tavlorn {

struct FindPrinter {
  Channel* to = nullptr;
  LineLayout layout;
  std::uint32_t width = 16;
  bool color = false;
  bool namePatterns = false;  // several patterns: each hit says which
  const char* fileName = "";
  const std::size_t* patternLengths = nullptr;  // for the colour marks
  // Marks reach this far from the hits of groups printed before (a hit's
  // last lines may open the next group).
  std::uint64_t markedUntil = 0;
};

// The offset width of `tavlorn -nl` for a file of `size` bytes (8 digits,
// more past 4 GiB); a size not known yet counts as small.
std::uint32_t offsetWidthFor(std::uint64_t size, bool sizeKnown,
                             std::uint32_t width);

void startPrinter(FindPrinter& printer, Channel& to, std::uint32_t width,
                  std::uint32_t offsetWidth, bool color, bool namePatterns,
                  const char* fileName, const std::size_t* patternLengths);

// The group's comment and lines. data holds the file's bytes from dataStart
// to dataEnd, the group's lines among them; a line cut by dataEnd is the
// file's last.
void printGroup(FindPrinter& printer, const HitGroup& group,
                const unsigned char* data, std::uint64_t dataStart,
                std::uint64_t dataEnd);

void printOffset(const FindPrinter& printer, const Hit& hit, bool nameFile);

void printCount(Channel& to, const char* fileName, bool nameFile,
                std::uint64_t count);

}  // namespace tavlorn
