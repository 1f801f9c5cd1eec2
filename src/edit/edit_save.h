// Saving: the edits go into FILE through tavlorn-patch itself, never a
// write path of the editor's. They are written as a diff (edit_diff.h) to
// a scratch file only the user can read, and the tavlorn-patch program
// beside this one applies it to FILE as it applies any diff: every byte of FILE
// that the edits depend on is checked first; edits that keep the length are
// written in place through the journal; insertions and deletions rebuild FILE
// in a staged file that is renamed over it. A save cut short at any point
// leaves FILE as it was or as saved, and tavlorn-patch --recover, or the
// editor's next open of FILE, puts it right.
//
// Before the patch, the editor makes sure FILE is still the file it read:
// the same identity and size. If another program changed it, the save is
// refused ("changed by another program since it was opened"), and "save
// as" is what is left.
#pragma once

#include <cstddef>

#include "edit/edit_buffer.h"
#include "edit/edit_diff.h"
#include "io/status.h"

namespace tavlorn {

// What the patch said, kept for the status line.
constexpr std::size_t saveNoteBytes = 1024;
constexpr std::size_t patchPathBytes = 4096;

// Large: the caller keeps it out of the stack.
struct SaveSpace {
  // The tavlorn-patch program; "" for the one in this program's folder
  // (the tests name the one they built).
  char patchPath[patchPathBytes] = {};
  EditDiffSpace diff;
  char diffBuffer[64 << 10];  // the diff on its way to its file
  char note[saveNoteBytes];   // what the patch said, "" for nothing
};

// Puts right an interrupted save of FILE before it is opened
// (tavlorn-patch --recover): ok with `recovered` true when a journal was played
// back or a staged file removed; the note says what.
Status recoverBeforeOpen(const char* name, SaveSpace& space, bool& recovered);

// Saves the edits into FILE. Once ok, the content is FILE's and nothing is
// modified; undo goes on past the save.
Status saveEdits(EditBuffer& buffer, SaveSpace& space);

// Writes the content to a new file `name` (which must not exist), through
// tavlorn-patch too; FILE stays as it is, and the buffer still edits it.
Status saveEditsAs(EditBuffer& buffer, SaveSpace& space, const char* name);

// Writes the session's edits, from FILE as it was opened to the content
// now, as a diff in tavlorn-diff's form, to `name` (which must not exist):
// tavlorn-patch applies it to FILE as opened, and tavlorn-patch -R takes
// back what the session saved, in any later session.
Status writeEditsAsDiff(EditBuffer& buffer, SaveSpace& space, const char* name);

}  // namespace tavlorn
