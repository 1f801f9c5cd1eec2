// Draws the session on its terminal: the dump's lines as tavlorn lays them
// out (see edit_layout.h), changed bytes marked, the marked range or hit
// selected, the cursor on its digit or character; the data inspector when
// shown; the status line; and the message line or the prompt. Only the
// lines on the screen are read from the content, into the session's own
// arrays, so that a drawing allocates nothing and costs the same in a
// file of any size. Bytes outside 0x20-0x7E show as '.' in the character
// column: nothing of the file reaches the terminal as a control sequence.
#pragma once

#include "edit/edit_session.h"

namespace tavlorn {

void drawSession(EditSession& session);

}  // namespace tavlorn
