/*
 * Moves the cursor and scrolls the view after it. session.cursor runs from 0 to the content's
 * size, the size itself being the place past the last byte. moveCursor and putCursor first settle
 * the cursor, then let followCursor stretch a following mark, then have keepInView correct
 * session.top. lowNibble tells which digit of a pair the cursor is on; moves other than a step
 * left or right put it back on the first.
 */
#include "edit/edit_moves.h"

#include "edit/edit_layout.h"
#include "edit/edit_marks.h"

namespace tavlorn {

namespace {

std::uint64_t sizeOf(const EditSession& session) {
  return contentSize(*session.buffer);
}

std::uint64_t pageBytes(const EditSession& session) {
  return static_cast<std::uint64_t>(dumpRows(session)) * session.width;
}

// In the pairs a step is half a byte: from the first digit of byte 5 it goes to the second digit
// of byte 4.
void stepLeft(EditSession& session) {
  if (!session.inCharacters && session.lowNibble) {
    session.lowNibble = false;
  } else if (session.cursor > 0) {
    --session.cursor;
    session.lowNibble = !session.inCharacters;
  }
}

void stepRight(EditSession& session) {
  std::uint64_t size = sizeOf(session);
  if (session.cursor >= size) return;  // nothing past the end's place
  if (!session.inCharacters && !session.lowNibble) {
    session.lowNibble = true;
  } else {
    ++session.cursor;
    session.lowNibble = false;
  }
}

void pageDown(EditSession& session) {
  std::uint64_t size = sizeOf(session);
  std::uint64_t page = pageBytes(session);
  // Compared by subtraction, so that cursor + page is computed only when it stays within the
  // content.
  session.cursor = size - session.cursor > page ? session.cursor + page : size;
  // The view goes down a page, but no further than shows the end on the
  // last row: a short file does not scroll.
  std::uint64_t lastLine = lineStartOf(session, size);
  // With 20 rows of 16 bytes and a last line at 992, the top may go to 992 - 304 = 688; a last
  // line at 96 gives 0.
  std::uint64_t lastTop =
      lastLine > page - session.width ? lastLine - (page - session.width) : 0;
  std::uint64_t top = session.top + page;
  // A view already further down than lastTop stays there instead of jumping back up.
  if (top > lastTop) top = lastTop > session.top ? lastTop : session.top;
  session.top = top;
}

void pageUp(EditSession& session) {
  std::uint64_t page = pageBytes(session);
  // Less than a page from the start, the cursor goes to the first line and keeps its column: 37 at
  // width 16 becomes 5.
  session.cursor = session.cursor >= page ? session.cursor - page
                                          : session.cursor % session.width;
  session.top = session.top >= page ? session.top - page : 0;
}

}  // namespace

void keepInView(EditSession& session) {
  std::uint64_t rows = static_cast<std::uint64_t>(dumpRows(session));
  std::uint64_t line = lineStartOf(session, session.cursor);
  // A new width can leave the top in the middle of a line, so it is aligned before the rows are
  // counted.
  session.top = lineStartOf(session, session.top);
  if (line < session.top) session.top = line;
  if ((line - session.top) / session.width >= rows)
    session.top = line - (rows - 1) * session.width;
}

void fitWidth(EditSession& session) {
  session.width = session.widthAsked
                      ? session.widthAsked
                      : fittingWidth(session.terminal->columns,
                                     shownOffsetDigits(sizeOf(session)));
  keepInView(session);
}

void putCursor(EditSession& session, std::uint64_t at) {
  std::uint64_t size = sizeOf(session);
  session.cursor = at < size ? at : size;
  session.lowNibble = false;
  followCursor(session);
  keepInView(session);
}

void moveCursor(EditSession& session, KeyName key) {
  std::uint64_t size = sizeOf(session);
  std::uint64_t width = session.width;
  bool nibbleKept = false;
  switch (key) {
    case KeyName::left:
      stepLeft(session);
      nibbleKept = true;
      break;
    case KeyName::right:
      stepRight(session);
      nibbleKept = true;
      break;
    case KeyName::up:
      if (session.cursor >= width) session.cursor -= width;
      break;
    case KeyName::down:
      // With less than a line left, Down goes to the end if that is on a later line: at width 16
      // and size 40, 30 goes to 40. On the last line it stays.
      if (size - session.cursor >= width)
        session.cursor += width;
      else if (lineStartOf(session, session.cursor) <
               lineStartOf(session, size))
        session.cursor = size;
      break;
    case KeyName::pageUp:
      pageUp(session);
      break;
    case KeyName::pageDown:
      pageDown(session);
      break;
    case KeyName::home:
      session.cursor = lineStartOf(session, session.cursor);
      break;
    case KeyName::end: {
      std::uint64_t last = lineStartOf(session, session.cursor) + width - 1;
      session.cursor = last < size ? last : size;
      break;
    }
    case KeyName::fileStart:
      session.cursor = 0;
      break;
    case KeyName::fileEnd:
      // Lands on the last byte, not on the place past it.
      session.cursor = size > 0 ? size - 1 : 0;
      break;
    default:
      return;
  }
  if (!nibbleKept) session.lowNibble = false;
  followCursor(session);
  keepInView(session);
}

}  // namespace tavlorn
