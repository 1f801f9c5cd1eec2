/*
 * Runs the editor's loop and sends each key to the code that answers it. startSession must come
 * first, since it sets the pointers that the rest works through. runSession then draws, reads a
 * key and passes it to handleKey, until session.done is set or a signal is found. A key goes to
 * the help screen if that is up, else to an open prompt, else to the editing commands. What a
 * command has to tell goes through startMessage into session.message, which the next drawing
 * shows.
 */
#include "edit/edit_session.h"

#include <cstring>

#include "edit/edit_commands.h"
#include "edit/edit_help.h"
#include "edit/edit_marks.h"
#include "edit/edit_moves.h"
#include "edit/edit_screen.h"
#include "edit/edit_typing.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

constexpr char startHint[] = "F1 lists the keys; Ctrl-Q quits";

// The answer to "quit without saving? (y/n)".
void quitKey(EditSession& session, const Key& key) {
  // Takes a single key with no Enter. Keys that are no answer, Enter among them, leave the
  // question open, so a slip of the hand cannot throw the edits away.
  if (key.name == KeyName::escape) {
    closePrompt(session.prompt);
    return;
  }
  if (key.name != KeyName::character) return;
  switch (key.code) {
    case 'y':
    case 'Y':
      // The loop in runSession sees this before it draws again, and hands on session.exit.
      session.done = true;
      session.exit = EditExit::discarded;
      return;
    case 'n':
    case 'N':
    case ctrlKey('C'):
    case ctrlKey('G'):
      closePrompt(session.prompt);
      say(session, "not quit");
      return;
    default:
      return;
  }
}

// A key while a prompt is open; its answer when Enter ends it.
void promptAnswerKey(EditSession& session, const Key& key) {
  // This question has no text to gather, so it never goes through promptKey.
  if (session.prompt.kind == PromptKind::quitUnsaved)
    return quitKey(session, key);
  PromptAnswer answer = promptKey(session.prompt, key);
  if (answer == PromptAnswer::typing) return;
  // The kind, the overflow flag and the text are all taken out before closePrompt, since the
  // prompt is another command's to use from then on.
  PromptKind kind = session.prompt.kind;
  bool cut = session.prompt.overflowed;
  // The answer outlives the prompt, which the answer may open again.
  static_assert(promptBytes <= 16 << 10, "the answer's copy is on the stack");
  char text[promptBytes];
  // The added 1 takes the closing NUL along; the prompt's length must therefore stay below
  // promptBytes.
  std::memcpy(text, session.prompt.text, session.prompt.length + 1);
  closePrompt(session.prompt);
  if (answer == PromptAnswer::cancelled) return;
  // A text that was cut is refused whole. Acting on its first part could write to another name or
  // fill with other bytes than the user typed.
  if (cut)
    return sayTrouble(session,
                      "the text was longer than 16383 bytes; nothing done");
  switch (kind) {
    case PromptKind::goTo:
      return goTo(session, text);
    case PromptKind::find:
      return find(session, text);
    case PromptKind::saveAs:
      return saveAs(session, text);
    case PromptKind::diffName:
      return writeDiff(session, text);
    case PromptKind::fill:
      return fillMarked(session, text);
    case PromptKind::pasteHex:
      return pasteHex(session, text);
    // Neither gets this far: handleKey calls here just for an open prompt, and quitUnsaved went to
    // quitKey above.
    case PromptKind::none:
    case PromptKind::quitUnsaved:
      return;
  }
}

void switchColumn(EditSession& session) {
  session.inCharacters = !session.inCharacters;
  // Among the characters there is no half-typed byte. typeByte moves the cursor on there without
  // touching lowNibble, so it has to be false already.
  session.lowNibble = false;
}

void toggleInspector(EditSession& session) {
  session.inspector = !session.inspector;
  // The inspector's lines sit below the dump's, so showing it can leave the cursor's line outside
  // the dump.
  keepInView(session);
}

// Gives up a half-typed byte as well: the next digit is a first digit again. The digit already
// typed stays in the content, and undo is the way to take it back.
void escape(EditSession& session) {
  clearSelection(session);
  if (session.lowNibble) session.lowNibble = false;
}

void suspend(EditSession& session) {
  suspendTerminal(*session.terminal);
  // The terminal may have another size when the user comes back, so the layout is worked out
  // again.
  fitWidth(session);
}

// Alt held with a key.
void altKey(EditSession& session, int code) {
  switch (code) {
    case 'n':
    case 'N':
      return findChangedByte(session, true);
    case 'p':
    case 'P':
      return findChangedByte(session, false);
    case '<':
      return moveCursor(session, KeyName::fileStart);
    case '>':
      return moveCursor(session, KeyName::fileEnd);
    case 'z':
    case 'Z':
      return suspend(session);
    default:
      return;
  }
}

// A control key, or a byte typed.
void characterKey(EditSession& session, int code) {
  switch (code) {
    case ctrlKey('B'):
      return toggleMark(session);
    // Copies here, though the same key means "no" at the quit question, where quitKey reads it.
    case ctrlKey('C'):
      return copyMarked(session);
    case ctrlKey('E'):
      return askDiffName(session);
    case ctrlKey('F'):
      return askFind(session);
    case ctrlKey('G'):
      return askGoTo(session);
    case ctrlKey('K'):
      return deleteMarked(session);
    case ctrlKey('L'):
      return askFill(session);
    case ctrlKey('N'):
      return findAgain(session, true);
    case ctrlKey('P'):
      return findAgain(session, false);
    case ctrlKey('Q'):
      return askQuit(session);
    case ctrlKey('S'):
      return save(session);
    case ctrlKey('T'):
      return toggleInspector(session);
    case ctrlKey('V'):
      return pasteCopied(session);
    case ctrlKey('W'):
      return askPasteHex(session);
    case ctrlKey('X'):
      return cutMarked(session);
    case ctrlKey('Y'):
      return redoEdit(session);
    case ctrlKey('Z'):
      return undoEdit(session);
    default:
      // Printable ASCII is typed into the content. Other codes without a case of their own, such
      // as Ctrl-A or a byte above 7Eh, do nothing.
      if (code >= 0x20 && code <= 0x7E) typeByte(session, code);
      return;
  }
}

}  // namespace

void startSession(EditSession& session, EditBuffer& buffer,
                  ContentSearch& search, SaveSpace& save, Terminal& terminal,
                  const char* name, std::uint32_t width, bool readOnly,
                  const char* note) {
  // Just the addresses are kept, that of `name` too, so these must outlive the session. `note` is
  // put into the message and is not needed afterwards.
  session.buffer = &buffer;
  session.search = &search;
  session.save = &save;
  session.terminal = &terminal;
  session.name = name;
  session.widthAsked = width;
  session.top = 0;
  session.cursor = 0;
  session.lowNibble = false;
  session.inCharacters = false;
  session.insert = false;
  session.readOnly = readOnly;
  session.inspector = false;
  session.help = false;
  session.helpPage = 0;
  session.selection = Selection{};
  closePrompt(session.prompt);
  session.lastFind[0] = '\0';
  session.done = false;
  session.exit = EditExit::done;
  // A null note and an empty one both give the hint.
  say(session, note && *note ? note : startHint);
  // Comes last, as it lays out the session from what is set above, the width asked for among it.
  fitWidth(session);
}

// Empties the session's one message line and returns it for the caller to add to. A second call
// wipes what the first one's caller wrote.
LineText& startMessage(EditSession& session, bool trouble) {
  clearText(session.message);
  session.trouble = trouble;
  return session.message;
}

void say(EditSession& session, const char* text) {
  addShown(startMessage(session, false), text);
}

void sayTrouble(EditSession& session, const char* text) {
  addShown(startMessage(session, true), text);
}

// A true answer means the caller must return without touching the buffer; the message is already
// set.
bool refusedReadOnly(EditSession& session) {
  if (!session.readOnly) return false;
  sayTrouble(session, "read-only");
  return true;
}

void handleKey(EditSession& session, const Key& key) {
  // Handled before help and prompt, so that the layout follows the terminal whatever is open. It
  // leaves the message standing, since the user has not pressed anything.
  if (key.name == KeyName::resize) {
    fitWidth(session);
    return;
  }
  if (session.help) return helpKey(session, key);
  if (session.prompt.kind != PromptKind::none)
    return promptAnswerKey(session, key);
  // A message lasts until the next key that reaches this point; keys for the help screen or a
  // prompt leave it alone.
  clearText(session.message);
  session.trouble = false;
  switch (key.name) {
    case KeyName::up:
    case KeyName::down:
    case KeyName::left:
    case KeyName::right:
    case KeyName::pageUp:
    case KeyName::pageDown:
    case KeyName::home:
    case KeyName::end:
    case KeyName::fileStart:
    case KeyName::fileEnd:
      return moveCursor(session, key.name);
    case KeyName::tab:
      return switchColumn(session);
    case KeyName::insert:
      return toggleInsert(session);
    case KeyName::deleteKey:
      return deleteAtCursor(session);
    case KeyName::backspace:
      return deleteBeforeCursor(session);
    case KeyName::f1:
      return openHelp(session);
    case KeyName::f2:
      return toggleInspector(session);
    case KeyName::f3:
      return findAgain(session, true);
    case KeyName::shiftF3:
      return findAgain(session, false);
    case KeyName::escape:
      return escape(session);
    case KeyName::alt:
      return altKey(session, key.code);
    case KeyName::character:
      return characterKey(session, key.code);
    // Enter has no use outside a prompt. A resize was dealt with above, and runSession holds back
    // interrupted reads.
    case KeyName::enter:
    case KeyName::resize:
    case KeyName::interrupted:
    case KeyName::other:
      return;
  }
}

SessionEnd runSession(EditSession& session) {
  SessionEnd end;
  while (!session.done) {
    drawSession(session);
    Key key = readKey(*session.terminal);
    // An interrupted read carries no key, but the loop still goes on to the check for a signal
    // below.
    if (key.name != KeyName::interrupted) handleKey(session, key);
    // A signal may also have come during a long step (a save, a search).
    if (int signal = platform::interruption()) {
      // This return comes before session.done is looked at again, so a signal that arrives along
      // with the quitting key decides how the run ends.
      end.exit = EditExit::trouble;
      end.signal = signal;
      return end;
    }
  }
  end.exit = session.exit;
  return end;
}

}  // namespace tavlorn
