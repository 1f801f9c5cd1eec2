#include "edit/terminal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

// After the project's headers, which its macros (erase, move, timeout,
// OK...) would otherwise reach.
#include <curses.h>

namespace tavlorn {

namespace {

// How long readKey waits before it looks for a noted signal again: a
// signal that comes just before the wait would otherwise wait for a key.
constexpr int waitMilliseconds = 500;

// How long after Esc the next byte counts as Alt held with it. Short, so
// that Esc alone answers at once; a terminal sends Alt's two bytes
// together.
constexpr int escapeMilliseconds = 25;

// Our own codes for the keys that terminfo names only as extended
// capabilities, past those of ncurses.
constexpr int ctrlHomeCode = KEY_MAX + 1;
constexpr int ctrlEndCode = KEY_MAX + 2;
constexpr int shiftF3Code = KEY_MAX + 3;

// Keys whose sequence the terminal's description may lack: what it names
// them, and what xterm and tmux send for them. Both are bound.
struct ExtraKey {
  const char* capability;
  const char* sequence;
  int code;
};

constexpr ExtraKey extraKeys[] = {
    {"kHOM5", "\033[1;5H", ctrlHomeCode}, {"kEND5", "\033[1;5F", ctrlEndCode},
    {"kf15", "\033[1;2R", shiftF3Code},   {"khome", "\033[H", KEY_HOME},
    {"kend", "\033[F", KEY_END},          {nullptr, "\033OH", KEY_HOME},
    {nullptr, "\033OF", KEY_END},
};

void bindExtraKeys() {
  for (const ExtraKey& key : extraKeys) {
    if (key.capability) {
      const char* known = tigetstr(key.capability);
      if (known && known != reinterpret_cast<char*>(-1) && *known)
        define_key(known, key.code);
    }
    if (key_defined(key.sequence) == 0) define_key(key.sequence, key.code);
  }
}

// Colour pairs.
constexpr short changedPair = 1;
constexpr short selectedPair = 2;

bool colorWanted() {
  const char* noColor = std::getenv("NO_COLOR");
  return !(noColor && *noColor) && has_colors();
}

void startColors(Terminal& terminal) {
  terminal.color = colorWanted() && start_color() == OK;
  if (!terminal.color) return;
  short background = use_default_colors() == OK ? -1 : COLOR_BLACK;
  init_pair(changedPair, COLOR_RED, background);
  init_pair(selectedPair, COLOR_BLACK, COLOR_YELLOW);
}

attr_t attributesOf(const Terminal& terminal, unsigned look) {
  attr_t attributes = A_NORMAL;
  if (look & lookChanged)
    attributes |= terminal.color
                      ? static_cast<attr_t>(A_BOLD | COLOR_PAIR(changedPair))
                      : static_cast<attr_t>(A_BOLD | A_UNDERLINE);
  if (look & lookSelected) {
    // A changed byte keeps its colour in the range: reverse shows both.
    if (terminal.color && !(look & lookChanged))
      attributes |= static_cast<attr_t>(COLOR_PAIR(selectedPair));
    else
      attributes |= A_REVERSE;
  }
  if (look & lookCursor) attributes ^= A_REVERSE;
  if (look & lookBar) attributes |= A_REVERSE;
  if (look & lookStrong) attributes |= A_BOLD;
  return attributes;
}

void takeSize(Terminal& terminal) {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  terminal.rows = rows;
  terminal.columns = columns;
}

Key keyOf(KeyName name, int code = 0) {
  Key key;
  key.name = name;
  key.code = code;
  return key;
}

// What follows an Esc: Alt held with a key, or Esc alone.
Key afterEscape() {
  wtimeout(stdscr, escapeMilliseconds);
  int next = wgetch(stdscr);
  wtimeout(stdscr, waitMilliseconds);
  if (next == ERR) return keyOf(KeyName::escape);
  if (next >= 0 && next <= 0xFF) return keyOf(KeyName::alt, next);
  ungetch(next);
  return keyOf(KeyName::escape);
}

Key translate(int code) {
  switch (code) {
    case KEY_UP:
      return keyOf(KeyName::up);
    case KEY_DOWN:
      return keyOf(KeyName::down);
    case KEY_LEFT:
      return keyOf(KeyName::left);
    case KEY_RIGHT:
      return keyOf(KeyName::right);
    case KEY_PPAGE:
      return keyOf(KeyName::pageUp);
    case KEY_NPAGE:
      return keyOf(KeyName::pageDown);
    case KEY_HOME:
      return keyOf(KeyName::home);
    case KEY_END:
      return keyOf(KeyName::end);
    case ctrlHomeCode:
      return keyOf(KeyName::fileStart);
    case ctrlEndCode:
      return keyOf(KeyName::fileEnd);
    case '\t':
    case KEY_BTAB:
      return keyOf(KeyName::tab);
    case '\r':
    case '\n':
    case KEY_ENTER:
      return keyOf(KeyName::enter);
    case KEY_BACKSPACE:
    case 0x7F:
    case 0x08:
      return keyOf(KeyName::backspace);
    case KEY_DC:
      return keyOf(KeyName::deleteKey);
    case KEY_IC:
      return keyOf(KeyName::insert);
    case KEY_F(1):
      return keyOf(KeyName::f1);
    case KEY_F(2):
      return keyOf(KeyName::f2);
    case KEY_F(3):
      return keyOf(KeyName::f3);
    case KEY_F(15):
    case shiftF3Code:
      return keyOf(KeyName::shiftF3);
    case 0x1B:
      return afterEscape();
    default:
      if (code >= 0 && code <= 0xFF) return keyOf(KeyName::character, code);
      return keyOf(KeyName::other);
  }
}

}  // namespace

TerminalStart startTerminal(Terminal& terminal) {
  terminal = Terminal{};
  TerminalStart check = checkTerminal();
  if (check != TerminalStart::ready) return check;
  // Before ncurses starts, which then leaves these signals to us: its own
  // handler would end the process with a code of its choosing.
  platform::catchInterruptions();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) return TerminalStart::unknownType;
  terminal.screen = screen;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(escapeMilliseconds);
  wtimeout(stdscr, waitMilliseconds);
  bindExtraKeys();
  startColors(terminal);
  takeSize(terminal);
  return TerminalStart::ready;
}

void endTerminal(Terminal& terminal) {
  if (!terminal.screen) return;
  endwin();
  delscreen(static_cast<SCREEN*>(terminal.screen));
  terminal.screen = nullptr;
}

void suspendTerminal(Terminal& terminal) {
  endwin();
  std::raise(SIGTSTP);
  // Continued: the terminal may have been used, and resized, meanwhile.
  clearok(curscr, TRUE);
  wrefresh(stdscr);
  takeSize(terminal);
}

Key readKey(Terminal& terminal) {
  for (;;) {
    if (platform::interruption()) return keyOf(KeyName::interrupted);
    int code = wgetch(stdscr);
    if (code == ERR) continue;  // the wait ran out, or a signal came
    if (code == KEY_RESIZE) {
      takeSize(terminal);
      return keyOf(KeyName::resize);
    }
    return translate(code);
  }
}

bool stopAsked() {
  if (platform::interruption()) return true;
  wtimeout(stdscr, 0);
  int code = wgetch(stdscr);
  wtimeout(stdscr, waitMilliseconds);
  if (code == ERR) return false;
  if (code == 0x1B || code == ctrlKey('C')) return true;
  ungetch(code);
  return false;
}

void clearDrawn(Terminal& terminal) {
  (void)terminal;
  werase(stdscr);
}

void drawText(Terminal& terminal, int row, int column, const char* text,
              std::size_t n, unsigned look) {
  if (row < 0 || row >= terminal.rows || column < 0 ||
      column >= terminal.columns)
    return;
  std::size_t room = static_cast<std::size_t>(terminal.columns - column);
  if (n > room) n = room;
  chtype attributes = attributesOf(terminal, look);
  // The row's cells laid out here and handed over in one call.
  chtype cells[512];
  while (n > 0) {
    std::size_t part = n < 512 ? n : 512;
    for (std::size_t i = 0; i < part; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      cells[i] = (c >= 0x20 && c <= 0x7E ? c : '?') | attributes;
    }
    mvwaddchnstr(stdscr, row, column, cells, static_cast<int>(part));
    text += part;
    column += static_cast<int>(part);
    n -= part;
  }
}

void fillRow(Terminal& terminal, int row, int column, unsigned look) {
  if (row < 0 || row >= terminal.rows || column < 0) return;
  chtype attributes = attributesOf(terminal, look);
  wmove(stdscr, row, column);
  for (int at = column; at < terminal.columns; ++at)
    waddch(stdscr, ' ' | attributes);
}

void showDrawn(Terminal& terminal, int row, int column) {
  if (row >= terminal.rows) row = terminal.rows - 1;
  if (column >= terminal.columns) column = terminal.columns - 1;
  wmove(stdscr, row < 0 ? 0 : row, column < 0 ? 0 : column);
  wrefresh(stdscr);
}

}  // namespace tavlorn

// terminfo's own header, after everything else: it #defines the name of
// every capability (columns, lines, tab...) as a macro, and the code above
// uses such names.
#include <term.h>

namespace tavlorn {

TerminalStart checkTerminal() {
  if (!platform::isTerminal(platform::standardInput()) ||
      !platform::isTerminal(platform::standardOutput()))
    return TerminalStart::notATerminal;
  const char* type = std::getenv("TERM");
  if (!type || !*type) return TerminalStart::noType;
  // The description alone, read and let go: no mode of the terminal
  // changes.
  int found = 0;
  if (setupterm(nullptr, 1, &found) != OK || found != 1)
    return TerminalStart::unknownType;
  del_curterm(cur_term);
  return TerminalStart::ready;
}

}  // namespace tavlorn
