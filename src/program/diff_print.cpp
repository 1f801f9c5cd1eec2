/*
 * Writes the parts of a diff listing to a channel: headers, dump lines, size lines and summaries.
 * startDiffPrinter must run first, because it fixes the layout, width and colour choice that the
 * dump lines and hunk headers read. printDiffLine and printSpanLine each work out which bytes to
 * mark, then printMarkedLine formats the line and adds the colour.
 */
#include "program/diff_print.h"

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
const char marked[] = "\x1b[7m";
const char unmarked[] = "\x1b[27m";
const char plain[] = "\x1b[0m";

// A byte past the end of the other side counts as different: with otherCount 3, bytes 3 and up are
// marked. That test comes first, so other is not read beyond its end.
bool differs(std::size_t i, const unsigned char* bytes,
             const unsigned char* other, std::size_t otherCount) {
  return i >= otherCount || bytes[i] != other[i];
}

}  // namespace

void startDiffPrinter(DiffPrinter& printer, Channel& to, std::uint32_t width,
                      std::uint64_t largerSize, bool color) {
  // Only the address is kept, so the channel must outlive the printer.
  printer.to = &to;
  DumpSettings settings;
  settings.replaceChar = '.';
  unsigned needed = hexDigitCount(largerSize);
  // The larger size sets one offset width for both sides, at least 8, so their lines stay aligned.
  makeLineLayout(settings, needed > 8 ? needed : 8, printer.layout);
  printer.width = width;
  printer.color = color;
}

void printName(Channel& to, const char* name) { writeFileName(to, name); }

void printHeader(Channel& to, const char* oldPath, const char* newPath) {
  writeText(to, "# tavlorn-diff ");
  printName(to, oldPath);
  writeChar(to, ' ');
  printName(to, newPath);
  writeChar(to, '\n');
}

void printBrief(Channel& to, const char* oldPath, const char* newPath) {
  writeText(to, "Files ");
  printName(to, oldPath);
  writeText(to, " and ");
  printName(to, newPath);
  writeText(to, " differ\n");
}

void printSizeLine(Channel& to, char sign, std::uint64_t size) {
  writeChar(to, sign);
  writeText(to, "size ");
  writeDecimal(to, size);
  writeChar(to, '\n');
}

void printDiffLine(const DiffPrinter& printer, char sign, std::uint64_t offset,
                   const unsigned char* bytes, std::size_t n,
                   const unsigned char* other, std::size_t otherCount) {
  // Room for the longest line, so n must not exceed maxLineWidth.
  bool marks[maxLineWidth];
  for (std::size_t i = 0; i < n; ++i)
    marks[i] = differs(i, bytes, other, otherCount);
  printMarkedLine(printer, sign, offset, bytes, n, marks);
}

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
  // Three columns for each byte a short line lacks: width 16 with 10 bytes gives 18. The
  // subtraction is unsigned, so n must not exceed the width.
  std::size_t pad = 3 * (printer.width - n);
  std::size_t length =
      formatDumpLine(text, printer.layout, offset, fill, bytes, n, pad);
  Channel& to = *printer.to;
  // Context lines stay plain even with colour on, and their marks are then ignored.
  bool colored = printer.color && sign != contextPrefix;
  if (colored) writeText(to, sign == oldSidePrefix ? red : green);
  writeChar(to, sign);
  if (!colored) {
    writeBytes(to, text, length);
    return;
  }
  // The line without its line feed, marked; then the colour ends before it.
  std::size_t pairsAt = fill + offsetDigits(offset) + 3;
  // Padding keeps the character column in place. With the pairs at column 11, 16 bytes give 11 +
  // 48 + 0 = 59, and 10 bytes give 11 + 30 + 18 = 59.
  std::size_t charsAt = pairsAt + 3 * n + pad;
  MarkedColumns columns = {pairsAt, charsAt, true, marked, unmarked};
  writeMarkedLine(to, text, length - 1, columns, marks, n);
  writeText(to, plain);
  writeChar(to, '\n');
}

namespace {

// "N thing" or "N things", N with its thousands set apart.
void writeCount(Channel& to, std::uint64_t count, const char* thing) {
  writeGroupedDecimal(to, count);
  writeChar(to, ' ');
  writeText(to, thing);
  if (count != 1) writeChar(to, 's');
}

}  // namespace

void printHunkSummary(Channel& to, std::uint64_t hunks, std::uint64_t removed,
                      std::uint64_t added) {
  writeText(to, "# ");
  writeCount(to, hunks, "hunk");
  writeText(to, ": ");
  writeCount(to, removed, "byte");
  writeText(to, " removed, ");
  // The noun is left to the count before it, as in "1 byte removed, 3 added".
  writeGroupedDecimal(to, added);
  writeText(to, " added\n");
}

void printLineSummary(Channel& to, std::uint64_t lines, std::uint64_t replaced,
                      std::uint64_t added, std::uint64_t removed) {
  writeText(to, "# ");
  writeCount(to, lines, "line");
  writeText(to, " changed: ");
  writeCount(to, replaced, "byte");
  writeText(to, " replaced");
  // Zero additions or removals are left out, while the replaced count is shown even when it is
  // zero.
  if (added > 0) {
    writeText(to, ", ");
    writeGroupedDecimal(to, added);
    writeText(to, " added");
  }
  if (removed > 0) {
    writeText(to, ", ");
    writeGroupedDecimal(to, removed);
    writeText(to, " removed");
  }
  writeChar(to, '\n');
}

void printHunkHeader(const DiffPrinter& printer, const HunkHeader& header) {
  // Sized for offsets of 16 hex digits, the most a 64-bit value can have.
  char text[hunkHeaderRoom(16)];
  std::size_t length =
      formatHunkHeader(text, header, printer.layout.offsetWidth);
  Channel& to = *printer.to;
  if (!printer.color) {
    writeBytes(to, text, length);
    return;
  }
  writeText(to, cyan);
  // Leaves out the line feed, which follows the reset so that the colour does not run into the
  // next line.
  writeBytes(to, text, length - 1);
  writeText(to, plain);
  writeChar(to, '\n');
}

}  // namespace tavlorn
