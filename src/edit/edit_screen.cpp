/*
 * Composes a full picture of the session and shows it in one go. drawSession clears the drawn
 * screen, the helpers place their text by row and column, and showDrawn comes last with the place
 * of the terminal's cursor. From the top down come the dump, the inspector if it is on, the status
 * line on the last row but one, and the message or prompt on the last row. drawLines and
 * drawPrompt return where the cursor belongs, and an open prompt's place replaces the dump's. The
 * dump's bytes and their change marks pass through session.shown and session.marks, which each
 * drawing with no help screen up fills anew.
 */
#include "edit/edit_screen.h"

#include <cstring>

#include "dump/hex.h"
#include "edit/edit_help.h"
#include "edit/edit_inspector.h"
#include "edit/edit_layout.h"

namespace tavlorn {

namespace {

// The longest name the status line shows whole; a longer one shows its
// end, after "...".
constexpr std::size_t shownNameBytes = 40;

struct Where {
  int row = 0;
  int column = 0;
};

// The range is half open: with from 4 and to 6, bytes 4 and 5 are selected and 6 is not. When from
// equals to, nothing is.
bool isSelected(const Selection& selection, std::uint64_t at) {
  return selection.shown && at >= selection.from && at < selection.to;
}

// One of the dump's lines: `bytes` and `marks` hold its `count` bytes.
void drawLine(EditSession& session, int row, std::uint64_t start,
              const unsigned char* bytes, const unsigned char* marks,
              std::size_t count, unsigned digits) {
  Terminal& terminal = *session.terminal;
  LineText offset;
  addHex(offset, start, digits);
  addText(offset, "h: ");
  drawText(terminal, row, 0, offset.chars, offset.length, lookPlain);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t index = static_cast<std::uint32_t>(i);
    std::uint64_t at = start + i;
    bool onCursor = at == session.cursor;
    // The looks are bits that add up, so a changed byte inside the marked range shows both.
    unsigned look = (marks[i] ? lookChanged : 0u) |
                    (isSelected(session.selection, at) ? lookSelected : 0u);
    char pair[3] = {hexDigitChars[bytes[i] >> 4], hexDigitChars[bytes[i] & 15],
                    ' '};
    // The terminal's own cursor stands in the column being typed in. This look marks the same byte
    // in the other column, so here it is set while the cursor is among the characters;
    // characterLook below does the reverse.
    unsigned pairLook =
        look | (onCursor && session.inCharacters ? lookCursor : 0u);
    // Draws the two digits without the blank: 4Dh gives "4D". The blank after them is drawn below,
    // and just between two selected bytes.
    drawText(terminal, row, pairColumn(digits, index), pair, 2, pairLook);
    // The blank inside a selected stretch is selected too, so that the
    // range reads as one.
    if (i + 1 < count && isSelected(session.selection, at) &&
        isSelected(session.selection, at + 1))
      drawText(terminal, row, pairColumn(digits, index) + 2, pair + 2, 1,
               lookSelected);
    char shown = bytes[i] >= 0x20 && bytes[i] <= 0x7E
                     ? static_cast<char>(bytes[i])
                     : '.';
    unsigned characterLook =
        look | (onCursor && !session.inCharacters ? lookCursor : 0u);
    drawText(terminal, row, characterColumn(digits, session.width, index),
             &shown, 1, characterLook);
  }
}

// The dump's lines; where the cursor goes among them.
Where drawLines(EditSession& session, unsigned digits) {
  int rows = dumpRows(session);
  std::size_t width = session.width;
  // Must fit session.shown and session.marks, which hold maxLineBytes * maxShownLines bytes, so
  // dumpRows and the width have to stay within those two limits.
  std::size_t wanted = static_cast<std::size_t>(rows) * width;
  std::size_t got = readContent(*session.buffer, session.top, session.shown,
                                wanted, session.marks);
  Where cursor;
  for (int row = 0; row < rows; ++row) {
    std::size_t first = static_cast<std::size_t>(row) * width;
    std::uint64_t start = session.top + first;
    // The first comparison guards the second: for a cursor above this line the unsigned difference
    // would wrap around to a huge number.
    bool holdsCursor =
        session.cursor >= start && session.cursor - start < width;
    // A line of bytes, or the empty place past the end where the cursor is.
    if (first >= got && !holdsCursor) break;
    // With 40 bytes read and a width of 16, the line at first = 32 gets 8 bytes. With 32 bytes and
    // the cursor at 32, the line at 32 gets none and shows just its offset, with the cursor after
    // it.
    std::size_t count = first < got ? got - first : 0;
    if (count > width) count = width;
    drawLine(session, row, start, session.shown + first, session.marks + first,
             count, digits);
    if (holdsCursor) {
      std::uint32_t index = static_cast<std::uint32_t>(session.cursor - start);
      cursor.row = row;
      // Half way through a byte the cursor stands one column further right, on the second digit.
      // The character column has no such half step.
      cursor.column =
          session.inCharacters
              ? characterColumn(digits, session.width, index)
              : pairColumn(digits, index) + (session.lowNibble ? 1 : 0);
    }
  }
  return cursor;
}

// Reads from the cursor's byte onwards. Near the end of the content fewer than inspectedBytes come
// back, so n goes along to tell inspectorLine how many of them are real. No marks are wanted,
// hence the null.
void drawInspector(EditSession& session, int firstRow) {
  unsigned char bytes[inspectedBytes];
  std::size_t n = readContent(*session.buffer, session.cursor, bytes,
                              inspectedBytes, nullptr);
  LineText line;
  // Above the status line, in a terminal too short for all of it.
  int rows = session.terminal->rows - 2 - firstRow;
  // In a terminal of 10 rows with firstRow 6, two lines are drawn, on rows 6 and 7, and the status
  // line keeps row 8. When `rows` comes out zero or negative, the loop draws nothing.
  for (int row = 0; row < inspectorRows && row < rows; ++row) {
    inspectorLine(bytes, n, row, line);
    drawText(*session.terminal, firstRow + row, 0, line.chars, line.length,
             lookPlain);
  }
}

void addBits(LineText& line, unsigned byte) {
  for (int bit = 7; bit >= 0; --bit)
    addChar(line, (byte >> bit) & 1 ? '1' : '0');
}

// Writes a leading 0 and then three digits, the highest first. The top digit comes from just two
// bits, so it is at most 3: 4Dh gives 0115 and FFh gives 0377.
void addOctal(LineText& line, unsigned byte) {
  addChar(line, '0');
  for (int shift = 6; shift >= 0; shift -= 3)
    addChar(line, static_cast<char>('0' + ((byte >> shift) & 7)));
}

//   ex.bin  98 bytes  at 1Fh (31.)  byte 4D 77 0115 01001101  modified  OVR
void drawStatus(EditSession& session, int row) {
  EditBuffer& buffer = *session.buffer;
  LineText line;
  addChar(line, ' ');
  std::size_t nameLength = std::strlen(session.name);
  if (nameLength > shownNameBytes) {
    addText(line, "...");
    // Keeps the last shownNameBytes bytes, since the end of a path tells files apart better than
    // its start. A name of 50 bytes loses its first 10.
    addShown(line, session.name + nameLength - shownNameBytes);
  } else {
    addShown(line, session.name);
  }
  addText(line, "  ");
  addDecimal(line, contentSize(buffer));
  addText(line, contentSize(buffer) == 1 ? " byte" : " bytes");
  addText(line, "  at ");
  addOffset(line, session.cursor);
  addText(line, "  byte ");
  unsigned char byte = 0;
  // At the place past the last byte nothing is read, and "--" stands in for the value.
  if (readContent(buffer, session.cursor, &byte, 1, nullptr) == 1) {
    addHex(line, byte, 2);
    addChar(line, ' ');
    addDecimal(line, byte);
    addChar(line, ' ');
    addOctal(line, byte);
    addChar(line, ' ');
    addBits(line, byte);
  } else {
    addText(line, "--");
  }
  if (isModified(buffer)) addText(line, "  modified");
  addText(line, session.insert ? "  INS" : "  OVR");
  if (session.readOnly) addText(line, "  RO");
  drawText(*session.terminal, row, 0, line.chars, line.length, lookBar);
  fillRow(*session.terminal, row, static_cast<int>(line.length), lookBar);
}

// The prompt, its text's end in sight; where the cursor goes.
Where drawPrompt(EditSession& session, int row) {
  Terminal& terminal = *session.terminal;
  const Prompt& prompt = session.prompt;
  drawText(terminal, row, 0, prompt.label.chars, prompt.label.length,
           lookStrong);
  int column = static_cast<int>(prompt.label.length);
  // One column is kept free after the text for the cursor. With 80 columns and a label of 6 there
  // is room for 73 characters; a text of 100 then skips its first 27 and the cursor lands in
  // column 79, the last. A label that fills the row leaves no room, and none of the text is drawn.
  std::size_t room =
      column + 1 < terminal.columns
          ? static_cast<std::size_t>(terminal.columns - column - 1)
          : 0;
  std::size_t skip = prompt.length > room ? prompt.length - room : 0;
  drawText(terminal, row, column, prompt.text + skip, prompt.length - skip,
           lookPlain);
  Where cursor;
  cursor.row = row;
  cursor.column = column + static_cast<int>(prompt.length - skip);
  return cursor;
}

}  // namespace

void drawSession(EditSession& session) {
  Terminal& terminal = *session.terminal;
  clearDrawn(terminal);
  // The help screen takes the place of everything else, so the content is not read while it is up.
  if (session.help) {
    drawHelp(session);
    showDrawn(terminal, terminal.rows - 1, 0);
    return;
  }
  // Worked out once from the content's size and handed to each line, so that the columns line up
  // down the screen.
  unsigned digits = shownOffsetDigits(contentSize(*session.buffer));
  Where cursor = drawLines(session, digits);
  // FILE changed under the editor (cut short, or no longer readable): the
  // lines show zeros where its bytes went, and the message line says why
  // until something else is said.
  const Status& read = session.buffer->file.status;
  // Comes after drawLines, so that a failure in this very drawing's read is reported at once. A
  // trouble message already on show is kept; handleKey clears it with a later key, and the read's
  // own message can then appear.
  if (!ok(read) && !session.trouble) {
    LineText& line = startMessage(session, true);
    addStatus(line, read);
  }
  if (session.inspector) drawInspector(session, dumpRows(session));
  drawStatus(session, terminal.rows - 2);
  int messageRow = terminal.rows - 1;
  if (session.prompt.kind != PromptKind::none) {
    // The prompt takes the message's row and also the cursor, which leaves the dump while the
    // prompt is open.
    cursor = drawPrompt(session, messageRow);
  } else {
    drawText(terminal, messageRow, 0, session.message.chars,
             session.message.length, session.trouble ? lookStrong : lookPlain);
  }
  showDrawn(terminal, cursor.row, cursor.column);
}

}  // namespace tavlorn
