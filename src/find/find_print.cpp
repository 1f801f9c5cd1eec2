#include "find/find_print.h"

#include "dump/hex.h"
#include "io/channels.h"
#include "program/marked_line.h"
#include "program/quoted_name.h"

namespace tavlorn {

namespace {

// Offsets a comment line lists at most: with a name of up to 500 bytes it
// stays within the 1,024 characters of a dump line.
constexpr std::size_t maxListedHits = 32;

const char hitColor[] = "\x1b[1;31m";
const char commentColor[] = "\x1b[36m";
const char plain[] = "\x1b[0m";

// The offset zero-filled to the printer's width, in upper-case hexadecimal.
void writeOffset(const FindPrinter& printer, std::uint64_t offset) {
  char digits[16];
  unsigned n = offsetDigits(offset);
  for (std::uint32_t fill = offsetFill(printer.layout.offsetWidth, n); fill;
       --fill)
    writeChar(*printer.to, '0');
  for (unsigned i = 0; i < n; ++i)
    digits[i] = hexDigitChars[(offset >> (4 * (n - 1 - i))) & 15];
  writeBytes(*printer.to, digits, n);
}

void writeComment(const FindPrinter& printer, const HitGroup& group) {
  if (printer.color) writeText(*printer.to, commentColor);
  writeText(*printer.to, "# ");
  writeFileName(*printer.to, printer.fileName);
  writeChar(*printer.to, ':');
  // A line a person reads, and one tavlorn-patch reads whole: the first
  // offsets, then how many more.
  std::size_t listed =
      group.hitCount < maxListedHits ? group.hitCount : maxListedHits;
  for (std::size_t i = 0; i < listed; ++i) {
    writeChar(*printer.to, ' ');
    writeOffset(printer, group.hits[i].offset);
    writeChar(*printer.to, 'h');
    if (printer.namePatterns) {
      writeChar(*printer.to, '(');
      writeDecimal(*printer.to, group.hits[i].pattern + 1);
      writeChar(*printer.to, ')');
    }
  }
  if (listed < group.hitCount) {
    writeText(*printer.to, " and ");
    writeDecimal(*printer.to, group.hitCount - listed);
    writeText(*printer.to, " more");
  }
  if (printer.color) writeText(*printer.to, plain);
  writeChar(*printer.to, '\n');
}

// Which of the line's n bytes at `offset` lie in a hit: bit i of marks.
void markLine(const FindPrinter& printer, const HitGroup& group,
              std::uint64_t offset, std::size_t n, bool* marks) {
  for (std::size_t i = 0; i < n; ++i)
    marks[i] = offset + i < printer.markedUntil;
  for (std::size_t h = 0; h < group.hitCount; ++h) {
    std::uint64_t from = group.hits[h].offset;
    std::uint64_t to = from + printer.patternLengths[group.hits[h].pattern];
    for (std::size_t i = 0; i < n; ++i)
      if (offset + i >= from && offset + i < to) marks[i] = true;
  }
}

void writeLine(const FindPrinter& printer, const HitGroup& group,
               std::uint64_t offset, const unsigned char* bytes,
               std::size_t n) {
  // A short line is the file's last; it keeps its characters under those of
  // the full lines above it, and the sole line of a small file has none.
  std::size_t pad =
      offset > 0 && n < printer.width ? 3 * (printer.width - n) : 0;
  std::uint32_t fill =
      offsetFill(printer.layout.offsetWidth, offsetDigits(offset));
  if (!printer.color) {
    char* text = reserveBytes(*printer.to, maxLineText);
    commitBytes(*printer.to, formatDumpLine(text, printer.layout, offset, fill,
                                            bytes, n, pad));
    return;
  }
  char text[maxLineText];
  std::size_t length =
      formatDumpLine(text, printer.layout, offset, fill, bytes, n, pad);
  bool marks[maxLineWidth];
  markLine(printer, group, offset, n, marks);
  std::size_t pairsAt = fill + offsetDigits(offset) + 3;
  MarkedColumns columns = {pairsAt, pairsAt + 3 * n + pad,
                           !printer.layout.noCharData, hitColor, plain};
  writeMarkedLine(*printer.to, text, length - 1, columns, marks, n);
  writeChar(*printer.to, '\n');
}

}  // namespace

std::uint32_t offsetWidthFor(std::uint64_t size, bool sizeKnown,
                             std::uint32_t width) {
  if (!sizeKnown || size < width) return 8;
  unsigned needed = hexDigitCount(size);
  return needed > 8 ? needed : 8;
}

void startPrinter(FindPrinter& printer, Channel& to, std::uint32_t width,
                  std::uint32_t offsetWidth, bool color, bool namePatterns,
                  const char* fileName, const std::size_t* patternLengths) {
  printer.to = &to;
  DumpSettings settings;
  settings.replaceChar = '.';
  makeLineLayout(settings, offsetWidth, printer.layout);
  printer.width = width;
  printer.color = color;
  printer.namePatterns = namePatterns;
  printer.fileName = fileName;
  printer.patternLengths = patternLengths;
  printer.markedUntil = 0;
}

void printGroup(FindPrinter& printer, const HitGroup& group,
                const unsigned char* data, std::uint64_t dataStart,
                std::uint64_t dataEnd) {
  writeComment(printer, group);
  for (std::uint64_t line = group.firstLine; line <= group.lastLine; ++line) {
    std::uint64_t offset = line * printer.width;
    if (offset >= dataEnd) break;
    std::uint64_t left = dataEnd - offset;
    std::size_t n =
        left < printer.width ? static_cast<std::size_t>(left) : printer.width;
    writeLine(printer, group, offset, data + (offset - dataStart), n);
  }
  for (std::size_t h = 0; h < group.hitCount; ++h) {
    std::uint64_t end =
        group.hits[h].offset + printer.patternLengths[group.hits[h].pattern];
    if (end > printer.markedUntil) printer.markedUntil = end;
  }
}

void printOffset(const FindPrinter& printer, const Hit& hit, bool nameFile) {
  // FILE:OFFSET, as grep names the file of a line: no blank.
  if (nameFile) {
    writeFileName(*printer.to, printer.fileName);
    writeChar(*printer.to, ':');
  }
  writeOffset(printer, hit.offset);
  if (printer.namePatterns) {
    writeChar(*printer.to, ' ');
    writeDecimal(*printer.to, hit.pattern + 1);
  }
  writeChar(*printer.to, '\n');
}

void printCount(Channel& to, const char* fileName, bool nameFile,
                std::uint64_t count) {
  if (nameFile) {
    writeFileName(to, fileName);
    writeChar(to, ':');
  }
  writeDecimal(to, count);
  writeChar(to, '\n');
}

}  // namespace tavlorn
