/*
 * Carries out the keys that change the content at the cursor, and undo and redo. Each entry point
 * asks refusedReadOnly before anything else. After a change to the content the selection is
 * cleared and the cursor brought back into view. In the hexadecimal column a byte takes two calls
 * of typeByte, and session.lowNibble carries the state from the first to the second.
 */
#include "edit/edit_typing.h"

#include "dump/hex.h"
#include "edit/edit_marks.h"
#include "edit/edit_moves.h"

namespace tavlorn {

namespace {

std::uint64_t sizeOf(const EditSession& session) {
  return contentSize(*session.buffer);
}

// The byte at the cursor, 0 past the end.
unsigned char cursorByte(EditSession& session) {
  unsigned char byte = 0;
  if (session.cursor < sizeOf(session))
    readContent(*session.buffer, session.cursor, &byte, 1, nullptr);
  return byte;
}

// Leaves the cursor where it is. Callers move it after a true answer, so that a failed edit can be
// typed again at the same place.
bool put(EditSession& session, unsigned char byte, bool inserted) {
  bool done = inserted ? insertBytes(*session.buffer, session.cursor, &byte, 1,
                                     EditJoin::keystroke)
                       : overwriteBytes(*session.buffer, session.cursor, &byte,
                                        1, EditJoin::keystroke);
  if (!done) sayTrouble(session, "out of memory: nothing changed");
  return done;
}

void typeDigit(EditSession& session, int digit) {
  unsigned value = static_cast<unsigned>(digit);
  // For a second digit this is the half-made byte that the first one wrote.
  unsigned char old = cursorByte(session);
  // Typing 4 and D over 77 gives 47 and then 4D. In insert mode before 77, the 4 puts in 40 and
  // the D makes it 4D, with 77 after it. The cursor moves on after the second digit.
  if (!session.lowNibble) {
    // Insert mode makes the byte X0; overwrite keeps the low nibble.
    bool inserted = session.insert;
    unsigned char byte = static_cast<unsigned char>(
        value << 4 | (inserted ? 0u : (old & 0x0Fu)));
    if (!put(session, byte, inserted)) return;
    session.lowNibble = true;
  } else {
    unsigned char byte = static_cast<unsigned char>((old & 0xF0u) | value);
    // Overwrites in insert mode too, because the first digit has already put the byte in;
    // inserting again would make two bytes of one.
    if (!put(session, byte, false)) return;
    ++session.cursor;
    session.lowNibble = false;
  }
}

}  // namespace

void typeByte(EditSession& session, int code) {
  if (refusedReadOnly(session)) return;
  if (session.inCharacters) {
    if (code < 0x20 || code > 0x7E) return;
    if (!put(session, static_cast<unsigned char>(code), session.insert)) return;
    ++session.cursor;
  } else {
    int digit = hexDigitValue(static_cast<char>(code));
    // Refused before anything changes, so the selection and a half-typed byte stay as they were.
    if (digit < 0)
      return sayTrouble(session,
                        "a hexadecimal digit here; Tab goes to the characters");
    typeDigit(session, digit);
  }
  // The range is kept as offsets, which after an insertion would cover other bytes than those
  // marked.
  clearSelection(session);
  keepInView(session);
}

void toggleInsert(EditSession& session) {
  if (refusedReadOnly(session)) return;
  session.insert = !session.insert;
  // The next digit then starts a byte in the new mode instead of finishing one begun in the old.
  session.lowNibble = false;
  say(session, session.insert ? "insert mode: typed bytes are inserted"
                              : "overwrite mode: typed bytes replace");
}

void deleteAtCursor(EditSession& session) {
  if (refusedReadOnly(session)) return;
  // The cursor may stand past the last byte, where there is nothing to erase.
  if (session.cursor >= sizeOf(session))
    return sayTrouble(session, "no byte here to delete");
  if (!eraseBytes(*session.buffer, session.cursor, 1))
    return sayTrouble(session, "out of memory: nothing changed");
  clearSelection(session);
  // The offset stays and the following bytes move down to it. Deleting the last of 10 bytes leaves
  // the cursor at 9, now the place past the end.
  putCursor(session, session.cursor);
}

void deleteBeforeCursor(EditSession& session) {
  if (refusedReadOnly(session)) return;
  // Also keeps cursor - 1 below from wrapping around.
  if (session.cursor == 0)
    return sayTrouble(session, "no byte before the cursor");
  if (!eraseBytes(*session.buffer, session.cursor - 1, 1))
    return sayTrouble(session, "out of memory: nothing changed");
  clearSelection(session);
  // With the cursor at 5, byte 4 goes and the cursor moves to 4, so it stays on the same byte as
  // before.
  putCursor(session, session.cursor - 1);
}

void undoEdit(EditSession& session) {
  if (refusedReadOnly(session)) return;
  // Goes in as the cursor and comes back as the place to move to, so that the user sees what was
  // undone. When there is nothing to undo it is dropped and the cursor stays.
  std::uint64_t at = session.cursor;
  if (!undoStep(*session.buffer, at))
    return sayTrouble(session, "nothing to undo");
  clearSelection(session);
  putCursor(session, at);
  say(session, "undone");
}

void redoEdit(EditSession& session) {
  if (refusedReadOnly(session)) return;
  // Works as in undoEdit: redoStep hands back the place in `at`, and the cursor moves there just
  // when a step was redone.
  std::uint64_t at = session.cursor;
  if (!redoStep(*session.buffer, at))
    return sayTrouble(session, "nothing to redo");
  clearSelection(session);
  putCursor(session, at);
  say(session, "redone");
}

}  // namespace tavlorn
