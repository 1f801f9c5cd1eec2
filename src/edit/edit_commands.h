// The keys that ask for more than a byte: go to an offset (Ctrl-G), find a
// pattern and its next and previous hits (Ctrl-F, F3, Shift-F3), the next
// and previous changed byte (Alt-N, Alt-P), save (Ctrl-S, and "save as"
// when FILE changed under the editor), the edits as a diff (Ctrl-E) and
// quit (Ctrl-Q). Each says what came of it on the message line.
#pragma once

#include "edit/edit_session.h"

namespace tavlorn {

// The prompts these keys open; the prompt's answer goes to the function
// below of the same name.
void askGoTo(EditSession& session);
void askFind(EditSession& session);
void askDiffName(EditSession& session);

void goTo(EditSession& session, const char* text);
void find(EditSession& session, const char* text);
void saveAs(EditSession& session, const char* name);
void writeDiff(EditSession& session, const char* name);

void findAgain(EditSession& session, bool forward);
void findChangedByte(EditSession& session, bool forward);
void save(EditSession& session);

// Quits at once with nothing unsaved; else asks first.
void askQuit(EditSession& session);

}  // namespace tavlorn
