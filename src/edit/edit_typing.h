// The keys that change bytes one at a time: hexadecimal digits in the
// pairs (the first digit the high nibble, the second the low, then the
// cursor moves on), characters in the character column, Insert, Delete
// and Backspace, and undo and redo. Typing joins the history's step before
// it (EditJoin::keystroke), so that one undo takes back a typed run.
#pragma once

#include "edit/edit_session.h"

namespace tavlorn {

// A printable byte typed: a digit in the pairs, a character in the
// character column; inserted in insert mode, else over the cursor's byte.
void typeByte(EditSession& session, int code);

void toggleInsert(EditSession& session);
void deleteAtCursor(EditSession& session);
void deleteBeforeCursor(EditSession& session);
void undoEdit(EditSession& session);
void redoEdit(EditSession& session);

}  // namespace tavlorn
