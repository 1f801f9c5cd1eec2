// The terminal the editor draws on and reads its keys from. This header and
// terminal.cpp are the one place that knows ncurses: nothing else includes
// <curses.h>, and the library's own globals stay behind these functions.
//
// Promises:
//   - checkTerminal and startTerminal touch nothing when they fail: with
//     no terminal on standard input and output, or a TERM the system does
//     not know, the terminal is as it was and the caller says why.
//   - Once started, the terminal is in raw mode (Ctrl-S, Ctrl-Q, Ctrl-Z and
//     Ctrl-C reach the editor as keys, not as flow control or signals), on
//     the alternate screen where it has one; endTerminal puts it back as it
//     was, and the caller calls it before the process ends by any way,
//     signals among them.
//   - What is drawn is printable ASCII only: drawText shows any other byte
//     as '?', so no text of a file can reach the terminal as a control
//     sequence.
//   - SIGINT, SIGTERM and SIGHUP are noted (platform::catchInterruptions)
//     rather than ending the process with the terminal in raw mode; readKey
//     answers KeyName::interrupted once one was.
#pragma once

#include <cstddef>

namespace tavlorn {

struct Terminal {
  void* screen = nullptr;  // ncurses' SCREEN, while started
  int rows = 0;
  int columns = 0;
  bool color = false;  // colour in use: the terminal has it, NO_COLOR unset
};

enum class TerminalStart {
  ready,
  notATerminal,  // standard input or output is no terminal
  noType,        // TERM is not set
  unknownType,   // the system has no description of TERM
};

// Whether the editor can start here, asked before FILE is touched: both
// standard streams terminals, and TERM one the system describes. Changes
// nothing on the terminal.
TerminalStart checkTerminal();

// Takes the terminal: raw mode, the alternate screen, the keys.
TerminalStart startTerminal(Terminal& terminal);

// Puts the terminal back as startTerminal found it. Nothing when not
// started.
void endTerminal(Terminal& terminal);

// Gives the terminal back and stops the process as Ctrl-Z stops others
// (SIGTSTP); when it is continued, takes the terminal again and redraws all
// of it at the next showDrawn.
void suspendTerminal(Terminal& terminal);

enum class KeyName {
  character,  // a byte typed, control bytes among them: Key::code
  alt,        // Esc and then a byte (Alt held): Key::code is that byte
  up,
  down,
  left,
  right,
  pageUp,
  pageDown,
  home,
  end,
  fileStart,  // Ctrl-Home
  fileEnd,    // Ctrl-End
  tab,        // Tab, Shift-Tab
  enter,
  escape,
  backspace,
  deleteKey,
  insert,
  f1,
  f2,
  f3,
  shiftF3,
  resize,       // the terminal changed size: rows and columns are new
  interrupted,  // a signal asked the editor to end
  other,        // a key the editor has no use for
};

struct Key {
  KeyName name = KeyName::other;
  int code = 0;
};

// The byte a control key sends: ctrlKey('S') is 19.
constexpr int ctrlKey(char letter) { return letter & 0x1F; }

// Waits for the next key.
Key readKey(Terminal& terminal);

// True when a signal was noted, or Esc or Ctrl-C waits to be read (which
// it then takes); any other key waiting stays for readKey. Asked between
// the blocks of a long search, so that the user can stop it.
bool stopAsked();

// How a stretch of text is shown; the looks add up (changed and
// selected).
enum Look : unsigned {
  lookPlain = 0,
  lookChanged = 1,   // a byte an edit put there
  lookSelected = 2,  // in the marked range, or the hit found
  lookCursor = 4,    // the cursor's byte, in the column it is not in
  lookBar = 8,       // the status line
  lookStrong = 16,   // a message that reports trouble, a heading
};

// Starts a new picture: everything blank.
void clearDrawn(Terminal& terminal);

// Draws n bytes of text at a place, cut at the right edge; a byte outside
// 0x20-0x7E shows as '?'.
void drawText(Terminal& terminal, int row, int column, const char* text,
              std::size_t n, unsigned look);

// Fills a row from `column` to the right edge with blanks of a look.
void fillRow(Terminal& terminal, int row, int column, unsigned look);

// Shows what was drawn, with the cursor at a place.
void showDrawn(Terminal& terminal, int row, int column);

}  // namespace tavlorn
