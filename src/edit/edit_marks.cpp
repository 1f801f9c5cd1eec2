/*
 * Keeps the marked range and runs copy, cut, delete, paste and fill on it. The range is the
 * half-open offsets from and to in session.selection; toggleMark and markRange set it,
 * followCursor stretches it to the cursor, and the commands read it through marked, which clips it
 * to the content. Bytes typed in hexadecimal go through readBytes into session.bytes, where
 * fillMarked and pasteHex pick them up. Cut, delete and both pastes drop the selection before they
 * call putCursor, which would otherwise stretch a mark that still follows the cursor.
 */
#include "edit/edit_marks.h"

#include <cstdlib>

#include "edit/edit_moves.h"

namespace tavlorn {

namespace {

std::uint64_t sizeOf(const EditSession& session) {
  return contentSize(*session.buffer);
}

// The marked range, or false with "nothing marked" said.
bool marked(EditSession& session, std::uint64_t& from, std::uint64_t& length) {
  const Selection& s = session.selection;
  // The end may lie past the content, since followCursor sets it one past a cursor that may itself
  // stand past the last byte. With 10 bytes and the cursor at 10, to is 11 and is cut to 10.
  std::uint64_t to = s.to < sizeOf(session) ? s.to : sizeOf(session);
  // Clipping can leave nothing: a mark begun at offset 10 of 10 bytes becomes 10 to 10 and counts
  // as not marked. The test also keeps the length below from wrapping.
  if (!s.shown || s.from >= to) {
    sayTrouble(session, "nothing marked: Ctrl-B marks from the cursor");
    return false;
  }
  from = s.from;
  length = to - s.from;
  return true;
}

void sayBytes(EditSession& session, const char* what, std::uint64_t n) {
  LineText& line = startMessage(session, false);
  addText(line, what);
  addText(line, " ");
  addDecimal(line, n);
  addText(line, n == 1 ? " byte" : " bytes");
}

void sayNoMemory(EditSession& session) {
  sayTrouble(session, "out of memory: nothing changed");
}

// The bytes of hexadecimal text, into session.bytes; false with the
// problem said.
bool readBytes(EditSession& session, const char* text) {
  PatternProblem problem = readHexPattern(text, session.bytes);
  // Set just by the two cases that break, for which the column is told too; the others return with
  // a message of their own.
  const char* what = nullptr;
  switch (problem.status) {
    case PatternStatus::ok:
      // A pattern can parse well and still hold a ?, which gives no value to write.
      if (session.bytes.literal) return true;
      sayTrouble(session, "only whole bytes: no ? here");
      return false;
    case PatternStatus::badCharacter:
      what = "not a hexadecimal digit";
      break;
    case PatternStatus::loneDigit:
      what = "a byte needs two digits";
      break;
    case PatternStatus::empty:
      sayTrouble(session, "no bytes given");
      return false;
    case PatternStatus::allWildcards:
      sayTrouble(session, "only whole bytes: no ? here");
      return false;
    case PatternStatus::tooLong:
      sayTrouble(session, "at most 4096 bytes");
      return false;
  }
  LineText& line = startMessage(session, true);
  addText(line, "column ");
  addDecimal(line, problem.column);
  addText(line, ": ");
  addText(line, what);
  return false;
}

}  // namespace

// Takes anchor and cursor in either order and ends one past the higher, so that the bytes under
// both are in: anchor 8 and cursor 5 give 5 to 9, four bytes. Once following is off, the cursor
// moves without changing the range.
void followCursor(EditSession& session) {
  Selection& s = session.selection;
  if (!s.following) return;
  std::uint64_t low = s.anchor < session.cursor ? s.anchor : session.cursor;
  std::uint64_t high = s.anchor < session.cursor ? session.cursor : s.anchor;
  s.from = low;
  s.to = high + 1;
}

void toggleMark(EditSession& session) {
  Selection& s = session.selection;
  // The second press only stops the following; the range stays shown, so a command can still act
  // on it after the cursor has moved away.
  if (s.following) {
    s.following = false;
    std::uint64_t from = 0, length = 0;
    if (marked(session, from, length)) sayBytes(session, "marked", length);
    return;
  }
  s.shown = true;
  s.following = true;
  // Must be set before followCursor reads it; the mark then starts as the one byte under the
  // cursor.
  s.anchor = session.cursor;
  followCursor(session);
  say(session, "mark started: move to its end, Ctrl-B ends it");
}

// Here to is exclusive. The offsets are stored unchecked, as marked clips them whenever a command
// reads them, and the mark does not follow, so a later putCursor leaves it alone.
void markRange(EditSession& session, std::uint64_t from, std::uint64_t to) {
  session.selection.shown = true;
  session.selection.following = false;
  session.selection.anchor = from;
  session.selection.from = from;
  session.selection.to = to;
}

void clearSelection(EditSession& session) { session.selection = Selection{}; }

void copyMarked(EditSession& session) {
  std::uint64_t from = 0, length = 0;
  if (!marked(session, from, length)) return;
  if (!copyRange(*session.buffer, from, length)) return sayNoMemory(session);
  session.selection.following = false;
  sayBytes(session, "copied", length);
}

void cutMarked(EditSession& session) {
  if (refusedReadOnly(session)) return;
  std::uint64_t from = 0, length = 0;
  if (!marked(session, from, length)) return;
  // The bytes must be copied before they leave the content; a failed copy returns before the
  // erase.
  if (!copyRange(*session.buffer, from, length)) return sayNoMemory(session);
  if (!eraseBytes(*session.buffer, from, length)) return sayNoMemory(session);
  // Cleared first: a mark still following would be run from its old anchor again by putCursor,
  // over bytes that moved up into the gap.
  clearSelection(session);
  putCursor(session, from);
  sayBytes(session, "cut", length);
}

void deleteMarked(EditSession& session) {
  if (refusedReadOnly(session)) return;
  std::uint64_t from = 0, length = 0;
  if (!marked(session, from, length)) return;
  if (!eraseBytes(*session.buffer, from, length)) return sayNoMemory(session);
  clearSelection(session);
  putCursor(session, from);
  sayBytes(session, "deleted", length);
}

void pasteCopied(EditSession& session) {
  if (refusedReadOnly(session)) return;
  std::uint64_t n = clipLength(*session.buffer);
  if (n == 0) return sayTrouble(session, "nothing copied: Ctrl-C copies");
  std::uint64_t at = session.cursor;
  std::uint64_t rest = sizeOf(session) - at;
  // Overwriting takes no more than the content has left. With 10 bytes, the cursor at 8 and 5
  // copied, 2 are replaced and the content grows to 13; in insert mode none are replaced and it
  // grows to 15.
  std::uint64_t over = session.insert ? 0 : (n < rest ? n : rest);
  if (!pastePieces(*session.buffer, at, over)) return sayNoMemory(session);
  clearSelection(session);
  putCursor(session, at + n);
  sayBytes(session, "pasted", n);
}

void askFill(EditSession& session) {
  if (refusedReadOnly(session)) return;
  std::uint64_t from = 0, length = 0;
  if (!marked(session, from, length)) return;
  // The range is frozen here, because fillMarked reads it again when the answer comes.
  session.selection.following = false;
  openPrompt(session.prompt, PromptKind::fill,
             "Fill the marked range with (hex byte or bytes): ", "");
}

void askPasteHex(EditSession& session) {
  if (refusedReadOnly(session)) return;
  openPrompt(session.prompt, PromptKind::pasteHex,
             session.insert ? "Insert hexadecimal bytes: "
                            : "Overwrite with hexadecimal bytes: ",
             "");
}

void fillMarked(EditSession& session, const char* text) {
  std::uint64_t from = 0, length = 0;
  if (!marked(session, from, length) || !readBytes(session, text)) return;
  // Checked before the cast and the allocation, so the length fits a std::size_t of 32 bits too.
  if (length > maxFillBytes)
    return sayTrouble(session, "a fill writes at most 64 MiB");
  std::size_t n = static_cast<std::size_t>(length);
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(n));
  if (!bytes) return sayNoMemory(session);
  const Pattern& pattern = session.bytes;
  // The pattern repeats from the start of the range and is cut at its end: AB CD over five bytes
  // gives AB CD AB CD AB.
  for (std::size_t i = 0; i < n; ++i)
    bytes[i] = pattern.value[i % pattern.length];
  bool done =
      replaceBytes(*session.buffer, from, length, bytes, n, EditJoin::alone);
  std::free(bytes);
  if (!done) return sayNoMemory(session);
  sayBytes(session, "filled", length);
}

void pasteHex(EditSession& session, const char* text) {
  if (!readBytes(session, text)) return;
  const Pattern& pattern = session.bytes;
  std::uint64_t at = session.cursor;
  bool done = session.insert
                  ? insertBytes(*session.buffer, at, pattern.value,
                                pattern.length, EditJoin::alone)
                  : overwriteBytes(*session.buffer, at, pattern.value,
                                   pattern.length, EditJoin::alone);
  if (!done) return sayNoMemory(session);
  clearSelection(session);
  putCursor(session, at + pattern.length);
  sayBytes(session, session.insert ? "inserted" : "overwrote", pattern.length);
}

}  // namespace tavlorn
