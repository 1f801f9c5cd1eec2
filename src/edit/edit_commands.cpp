/*
 * Runs the commands that go to an offset, a hit or a changed byte, write files, or quit. An ask
 * function only opens a prompt; the typed answer arrives later as the text of the function that
 * does the work. That function checks the text first, then acts and reports on the message line.
 * find and findAgain share searchFrom and the pattern held in session.search, so findAgain has
 * nothing to do until a pattern has been read.
 */
#include "edit/edit_commands.h"

#include <cstring>

#include "edit/edit_marks.h"
#include "edit/edit_moves.h"
#include "edit/edit_screen.h"
#include "edit/offset_text.h"

namespace tavlorn {

namespace {

std::uint64_t sizeOf(const EditSession& session) {
  return contentSize(*session.buffer);
}

// Shows a message before work that may take a while.
void sayWorking(EditSession& session, const char* text) {
  say(session, text);
  // The work runs before the command returns, so the message has to be drawn here; otherwise it
  // could not be seen while the work goes on.
  drawSession(session);
}

void sayFailed(EditSession& session, const char* what, const Status& status) {
  LineText& line = startMessage(session, true);
  addText(line, what);
  addStatus(line, status);
}

// Cursor and mark change only on a hit. A pattern of length 3 found at 10h puts the cursor at 10h
// and marks the range from 10h with 13h as its end.
void searchFrom(EditSession& session, std::uint64_t from, bool forward) {
  sayWorking(session, "searching (Esc stops)");
  std::uint64_t hit = 0;
  SearchAnswer answer = searchContent(*session.buffer, *session.search, from,
                                      forward, hit, stopAsked);
  // The answer itself carries no reason for a failure; that comes from the status of the buffer's
  // file.
  if (answer == SearchAnswer::failed)
    return sayFailed(session, "cannot search: ", session.buffer->file.status);
  if (answer == SearchAnswer::stopped) return say(session, "search stopped");
  if (answer == SearchAnswer::none) {
    LineText& line = startMessage(session, true);
    addText(line, forward ? "not found from " : "not found before ");
    addOffset(line, from);
    return;
  }
  putCursor(session, hit);
  markRange(session, hit, hit + session.search->pattern.length);
  LineText& line = startMessage(session, false);
  addText(line, "found at ");
  addOffset(line, hit);
}

}  // namespace

void askGoTo(EditSession& session) {
  openPrompt(session.prompt, PromptKind::goTo,
             "Go to (hex 1F2A, decimal 4096. or 16M, +/- from here): ", "");
}

void askFind(EditSession& session) {
  openPrompt(session.prompt, PromptKind::find,
             "Find (hex 4D 5A ??, or \"text\", \"text\"i): ", session.lastFind);
}

void askDiffName(EditSession& session) {
  LineText name;
  addText(name, session.name);
  addText(name, ".diff");
  openPrompt(session.prompt, PromptKind::diffName,
             "Write the edits as a diff to: ", name.chars);
}

void goTo(EditSession& session, const char* text) {
  OffsetText offset;
  if (const char* problem = readOffsetText(text, offset))
    return sayTrouble(session, problem);
  std::uint64_t size = sizeOf(session);
  // Empty content has no last byte: 0 is used, since size - 1 would wrap round to the largest
  // offset.
  std::uint64_t last = size > 0 ? size - 1 : 0;
  bool outside = false;
  std::uint64_t at = offsetTarget(offset, session.cursor, last, outside);
  putCursor(session, at);
  LineText& line = startMessage(session, false);
  // An offset of 0 alone does not tell which end was passed: in one-byte content a move too far
  // forward also ends at 0, so the direction is checked too.
  if (outside)
    addText(line, at == 0 && offset.move == OffsetMove::back
                      ? "before the start: at "
                      : "past the end: at the last byte, ");
  else
    addText(line, "at ");
  addOffset(line, at);
}

// The text is kept before it is read, so that askFind offers even a refused pattern again for
// correction. The search starts at the cursor itself, not one past it as in findAgain.
void find(EditSession& session, const char* text) {
  std::strcpy(session.lastFind, text);
  if (const char* problem = readSearchText(*session.search, text))
    return sayTrouble(session, problem);
  searchFrom(session, session.cursor, true);
}

void findAgain(EditSession& session, bool forward) {
  if (!session.search->ready)
    return sayTrouble(session, "nothing to find again: Ctrl-F finds");
  // After a hit the cursor stands on it, so a forward search from there would find the same hit
  // again. Going on by one byte, not by the pattern's length, also finds hits that overlap.
  std::uint64_t from = session.cursor;
  if (forward) {
    // With 16 bytes and the cursor at 16 nothing is left to search, and the message names the
    // cursor, not the offset after it.
    if (from >= sizeOf(session)) {
      LineText& line = startMessage(session, true);
      addText(line, "not found after ");
      addOffset(line, from);
      return;
    }
    ++from;
  }
  searchFrom(session, from, forward);
}

void findChangedByte(EditSession& session, bool forward) {
  std::uint64_t at = 0;
  // Forward starts after the cursor, so a cursor at or beyond the end has nothing to look at; past
  // then skips the call to findChanged.
  bool past = forward && session.cursor >= sizeOf(session);
  std::uint64_t from = forward ? session.cursor + 1 : session.cursor;
  if (past || !findChanged(*session.buffer, from, forward, at))
    return sayTrouble(session, forward ? "no changed byte after the cursor"
                                       : "no changed byte before the cursor");
  putCursor(session, at);
  LineText& line = startMessage(session, false);
  addText(line, "changed byte at ");
  addOffset(line, at);
}

void save(EditSession& session) {
  if (refusedReadOnly(session)) return;
  if (!isModified(*session.buffer)) return say(session, "nothing to save");
  sayWorking(session, "saving");
  Status status = saveEdits(*session.buffer, *session.save);
  if (ok(status)) {
    LineText& line = startMessage(session, false);
    addText(line, "saved ");
    addShown(line, session.name);
    if (*session.save->note) {
      addText(line, ": ");
      addShown(line, session.save->note);
    }
    return;
  }
  // A file that changed meanwhile gets a prompt for another name instead of an error, and the
  // answer goes to saveAs. Other faults end in a message.
  if (status.fault == Fault::changed) {
    LineText label;
    addShown(label, session.name);
    addText(label, " changed since it was opened; save as: ");
    openPrompt(session.prompt, PromptKind::saveAs, label.chars, "");
    return;
  }
  sayFailed(session, "not saved: ", status);
}

void saveAs(EditSession& session, const char* name) {
  if (!*name) return sayTrouble(session, "not saved: no name given");
  sayWorking(session, "saving");
  Status status = saveEditsAs(*session.buffer, *session.save, name);
  if (!ok(status)) return sayFailed(session, "not saved: ", status);
  LineText& line = startMessage(session, false);
  addText(line, "saved as ");
  addShown(line, name);
}

void writeDiff(EditSession& session, const char* name) {
  if (!*name) return sayTrouble(session, "no diff written: no name given");
  sayWorking(session, "writing the diff");
  Status status = writeEditsAsDiff(*session.buffer, *session.save, name);
  if (!ok(status)) return sayFailed(session, "no diff written: ", status);
  LineText& line = startMessage(session, false);
  addText(line, "the edits written as a diff to ");
  addShown(line, name);
}

void askQuit(EditSession& session) {
  if (!isModified(*session.buffer)) {
    // Nothing is closed here: the flag and the exit value are only set in the session.
    session.done = true;
    session.exit = EditExit::done;
    return;
  }
  openPrompt(session.prompt, PromptKind::quitUnsaved,
             "Unsaved changes: quit without saving? (y/n)", "");
}

}  // namespace tavlorn
