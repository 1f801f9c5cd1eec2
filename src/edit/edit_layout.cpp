/*
 * Turns the terminal's size and the session's settings into line width, row count and screen
 * columns. The column functions and fittingWidth share one line shape, so a change to offsetTail
 * or to the room a byte takes must suit them all.
 */
#include "edit/edit_layout.h"

#include "dump/hex.h"

namespace tavlorn {

namespace {

// "h: " after the offset.
constexpr int offsetTail = 3;

}  // namespace

unsigned shownOffsetDigits(std::uint64_t size) {
  unsigned digits = hexDigitCount(size);
  return digits < 8 ? 8 : digits;
}

std::uint32_t fittingWidth(int columns, unsigned digits) {
  int room = columns - static_cast<int>(digits) - offsetTail;
  // Each byte takes a pair, its blank and its character.
  int fits = room / 4;
  // With 80 columns and 8 digits, room is 69 and 17 bytes fit, cut to 16. Below 8 the number stays
  // as it is, since rounding would give 0.
  if (fits >= 8) fits -= fits % 8;
  if (fits < 1) fits = 1;
  if (fits > static_cast<int>(maxLineBytes))
    fits = static_cast<int>(maxLineBytes);
  return static_cast<std::uint32_t>(fits);
}

int dumpRows(const EditSession& session) {
  int rows = session.terminal->rows - 2;
  if (session.inspector) rows -= inspectorRows;
  if (rows < 1) rows = 1;
  if (rows > maxShownLines) rows = maxShownLines;
  return rows;
}

std::uint64_t lineStartOf(const EditSession& session, std::uint64_t at) {
  return at - at % session.width;
}

int pairColumn(unsigned digits, std::uint32_t index) {
  return static_cast<int>(digits) + offsetTail + 3 * static_cast<int>(index);
}

int characterColumn(unsigned digits, std::uint32_t width, std::uint32_t index) {
  return pairColumn(digits, width) + static_cast<int>(index);
}

}  // namespace tavlorn
