/*
 * Writes the diff's text to out: header, size lines, dump lines, hunk headers and summaries.
 * startDiffPrinter has to run before dump lines and hunk headers are printed, as it sets the
 * layout, width and colour they read. printDiffLine and printSpanLine differ in how they choose
 * the bytes to mark; both pass their marks to printMarkedLine, which formats the line and uses the
 * marks only when it is coloured.
 */
#include "diff/diff_print.h"

#include "dump/diff_prefix.h"
#include "dump/hex.h"
#include "dump/hunk_header.h"
#include "dump/settings.h"
#include "io/channels.h"
#include "program/marked_line.h"
#include "program/quoted_name.h"

namespace tavlorn {

namespace {

const char red[] = "\x1b[31m";
const char cyan[] = "\x1b[36m";
const char green[] = "\x1b[32m";
// Reverse video. unmarked ends only that, so the line's red or green goes on after a marked byte;
// plain would end the colour too.
const char marked[] = "\x1b[7m";
const char unmarked[] = "\x1b[27m";
const char plain[] = "\x1b[0m";

bool differs(std::size_t i, const unsigned char* bytes,
             const unsigned char* other, std::size_t otherCount) {
  // A byte past the other side's end counts as different, and testing that first keeps other[i] in
  // range: with otherCount 10, bytes 10 to 15 of a full line of 16 are marked.
  return i >= otherCount || bytes[i] != other[i];
}

}  // namespace

void startDiffPrinter(DiffPrinter& printer, std::uint32_t width,
                      std::uint64_t largerSize, bool color) {
  DumpSettings settings;
  settings.replaceChar = '.';
  // Offsets get at least 8 digits, and more only when the larger file's size needs them, so that
  // the columns line up through the whole output.
  unsigned needed = hexDigitCount(largerSize);
  makeLineLayout(settings, needed > 8 ? needed : 8, printer.layout);
  printer.width = width;
  printer.color = color;
}

void printName(const char* name) { writeFileName(out, name); }

void printHeader(const char* oldPath, const char* newPath) {
  writeText(out, "# tavlorn-diff ");
  printName(oldPath);
  writeChar(out, ' ');
  printName(newPath);
  writeChar(out, '\n');
}

void printBrief(const char* oldPath, const char* newPath) {
  writeText(out, "Files ");
  printName(oldPath);
  writeText(out, " and ");
  printName(newPath);
  writeText(out, " differ\n");
}

void printSizeLine(char sign, std::uint64_t size) {
  writeChar(out, sign);
  writeText(out, "size ");
  writeDecimal(out, size);
  writeChar(out, '\n');
}

void printDiffLine(const DiffPrinter& printer, char sign, std::uint64_t offset,
                   const unsigned char* bytes, std::size_t n,
                   const unsigned char* other, std::size_t otherCount) {
  // n must be at most maxLineWidth, the room for the marks.
  bool marks[maxLineWidth];
  for (std::size_t i = 0; i < n; ++i)
    marks[i] = differs(i, bytes, other, otherCount);
  printMarkedLine(printer, sign, offset, bytes, n, marks);
}

// The marked span is given in file offsets, its end not included: a line of 16 bytes at offset 32
// with the span 36 to 40 has its bytes 4 to 7 marked.
void printSpanLine(const DiffPrinter& printer, char sign, std::uint64_t offset,
                   const unsigned char* bytes, std::size_t n,
                   std::uint64_t markStart, std::uint64_t markEnd) {
  bool marks[maxLineWidth];
  for (std::size_t i = 0; i < n; ++i)
    marks[i] = offset + i >= markStart && offset + i < markEnd;
  printMarkedLine(printer, sign, offset, bytes, n, marks);
}

void printMarkedLine(const DiffPrinter& printer, char sign,
                     std::uint64_t offset, const unsigned char* bytes,
                     std::size_t n, const bool* marks) {
  char text[maxLineText];
  std::uint32_t fill =
      offsetFill(printer.layout.offsetWidth, offsetDigits(offset));
  // Three columns for each missing byte keep the characters of a short line in place: 10 bytes at
  // width 16 give 18. n must not exceed the width, or the unsigned difference wraps.
  std::size_t pad = 3 * (printer.width - n);
  std::size_t length =
      formatDumpLine(text, printer.layout, offset, fill, bytes, n, pad);
  bool colored = printer.color && sign != contextPrefix;
  if (colored) writeText(out, sign == oldSidePrefix ? red : green);
  writeChar(out, sign);
  if (!colored) {
    writeBytes(out, text, length);
    return;
  }
  // The line without its line feed, marked; then the colour ends before it.
  std::size_t pairsAt = fill + offsetDigits(offset) + 3;
  // With pairs at column 11 and width 16, a full line gives 11 + 48 + 0 and one of 10 bytes 11 +
  // 30 + 18, both 59.
  std::size_t charsAt = pairsAt + 3 * n + pad;
  MarkedColumns columns = {pairsAt, charsAt, true, marked, unmarked};
  writeMarkedLine(out, text, length - 1, columns, marks, n);
  writeText(out, plain);
  writeChar(out, '\n');
}

namespace {

// "N thing" or "N things", N with its thousands set apart.
void writeCount(std::uint64_t count, const char* thing) {
  writeGroupedDecimal(out, count);
  writeChar(out, ' ');
  writeText(out, thing);
  if (count != 1) writeChar(out, 's');
}

}  // namespace

// Counts of 2, 1 and 30 give "# 2 hunks: 1 byte removed, 30 added".
void printHunkSummary(std::uint64_t hunks, std::uint64_t removed,
                      std::uint64_t added) {
  writeText(out, "# ");
  writeCount(hunks, "hunk");
  writeText(out, ": ");
  writeCount(removed, "byte");
  writeText(out, " removed, ");
  writeGroupedDecimal(out, added);
  writeText(out, " added\n");
}

// Added and removed are named only when not zero: 3, 5, 2 and 0 give "# 3 lines changed: 5 bytes
// replaced, 2 added".
void printLineSummary(std::uint64_t lines, std::uint64_t replaced,
                      std::uint64_t added, std::uint64_t removed) {
  writeText(out, "# ");
  writeCount(lines, "line");
  writeText(out, " changed: ");
  writeCount(replaced, "byte");
  writeText(out, " replaced");
  if (added > 0) {
    writeText(out, ", ");
    writeGroupedDecimal(out, added);
    writeText(out, " added");
  }
  if (removed > 0) {
    writeText(out, ", ");
    writeGroupedDecimal(out, removed);
    writeText(out, " removed");
  }
  writeChar(out, '\n');
}

void printHunkHeader(const DiffPrinter& printer, const HunkHeader& header) {
  // 16 hex digits hold any 64-bit offset.
  char text[hunkHeaderRoom(16)];
  std::size_t length =
      formatHunkHeader(text, header, printer.layout.offsetWidth);
  if (!printer.color) {
    writeBytes(out, text, length);
    return;
  }
  writeText(out, cyan);
  writeBytes(out, text, length - 1);
  writeText(out, plain);
  writeChar(out, '\n');
}

}  // namespace tavlorn
