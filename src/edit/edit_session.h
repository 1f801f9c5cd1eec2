// One editing session: where the cursor is, how the content is laid out,
// what is marked, the prompt and the message line; and the loop that draws
// the screen, reads a key and does what it asks until the user quits or a
// signal ends the run.
//
// The session works on what main owns and hands it (the buffer, the
// search, the save's space, the terminal); it owns nothing that must be
// let go of. Invariants, kept after every key:
//   1. 0 <= cursor <= the content's size: the place past the last byte is
//      where typing adds to the end.
//   2. The cursor's line is on the screen: top <= cursor's line start <
//      top + shown lines * width, and top is a line's start.
//   3. A read-only session never changes the content.
#pragma once

#include <cstddef>
#include <cstdint>

#include "edit/edit_buffer.h"
#include "edit/edit_program.h"
#include "edit/edit_prompt.h"
#include "edit/edit_save.h"
#include "edit/edit_search.h"
#include "edit/line_text.h"
#include "edit/terminal.h"
#include "program/find_pattern.h"

namespace tavlorn {

constexpr std::uint32_t maxLineBytes = 100;
// The most lines drawn, however tall the terminal.
constexpr int maxShownLines = 256;

// The marked range [from, to), or the hit a search found. While it
// follows the cursor (Ctrl-B pressed once), it runs from the anchor to the
// cursor's byte, both in.
struct Selection {
  bool shown = false;
  bool following = false;
  std::uint64_t anchor = 0;
  std::uint64_t from = 0, to = 0;
};

struct EditSession {
  // What the session works on, owned by main.
  EditBuffer* buffer = nullptr;
  ContentSearch* search = nullptr;
  SaveSpace* save = nullptr;
  Terminal* terminal = nullptr;
  const char* name = "";

  std::uint32_t widthAsked = 0;  // -w, or 0: what fits the terminal
  std::uint32_t width = 16;
  std::uint64_t top = 0;  // the offset of the first line shown

  std::uint64_t cursor = 0;
  bool lowNibble = false;     // on the pair's second digit
  bool inCharacters = false;  // in the character column, not the pairs
  bool insert = false;        // typed bytes are inserted
  bool readOnly = false;
  bool inspector = false;  // the data inspector is shown
  bool help = false;       // the help screen is shown
  int helpPage = 0;

  Selection selection;
  Prompt prompt;
  char lastFind[promptBytes] = {};  // the find prompt's text, offered again
  Pattern bytes;                    // what Ctrl-L or Ctrl-W read
  LineText message;
  bool trouble = false;  // the message reports something that failed

  // The content that the screen shows, read once for each drawing.
  unsigned char shown[maxLineBytes * maxShownLines];
  unsigned char marks[maxLineBytes * maxShownLines];

  bool done = false;
  EditExit exit = EditExit::done;
};

// Makes the session start on the opened buffer: cursor at 0, nothing
// marked, `note` on the message line (or a hint at the keys when empty).
void startSession(EditSession& session, EditBuffer& buffer,
                  ContentSearch& search, SaveSpace& save, Terminal& terminal,
                  const char* name, std::uint32_t width, bool readOnly,
                  const char* note);

struct SessionEnd {
  EditExit exit = EditExit::done;
  int signal = 0;  // the signal that ended it, 0 for none
};

// Runs the session until the user quits or a signal asks it to end.
SessionEnd runSession(EditSession& session);

// Takes one key (what runSession does with each).
void handleKey(EditSession& session, const Key& key);

// Starts a new message; `trouble` for one that says something failed.
LineText& startMessage(EditSession& session, bool trouble);
void say(EditSession& session, const char* text);
void sayTrouble(EditSession& session, const char* text);

// True, with "read-only" said, when the session must not change the
// content: the editing keys ask this first.
bool refusedReadOnly(EditSession& session);

}  // namespace tavlorn
