/*
 * Shows the key table as pages of text and handles the keys pressed while it is open. The session
 * holds the state: help says whether the screen is open, helpPage which page it shows, counted
 * from 0. openHelp sets both, drawHelp paints the page and helpKey turns it or closes the screen.
 * The page size is worked out afresh from the terminal's rows each time, so a resize can change
 * the number of pages between two calls.
 */
#include "edit/edit_help.h"

#include <cstring>

namespace tavlorn {

// clang-format off
const KeyHelp keyHelp[] = {
    {"Arrows",             "move; Left and Right a digit at a time in the pairs"},
    {"PgUp PgDn",          "a screen up, down"},
    {"Home End",           "the start, the end of the line"},
    {"Ctrl-Home Ctrl-End", "the start, the end of the file (also Alt-< Alt->)"},
    {"Tab",                "switch between the pairs and the characters"},
    {"0-9 A-F",            "in the pairs: the high digit, then the low"},
    {"a character",        "in the character column: that byte"},
    {"Insert",             "insert or overwrite mode (INS, OVR)"},
    {"Delete Backspace",   "delete the byte at, before the cursor"},
    {"Ctrl-Z Ctrl-Y",      "undo, redo"},
    {"Ctrl-G",             "go to: 1F2A 0x1F2A 1F2Ah hex, 4096. 16M decimal, +/-"},
    {"Ctrl-F",             "find: hex 4D 5A ?? 00, \"text\", \"text\"i in any case"},
    {"F3 Ctrl-N",          "the next hit"},
    {"Shift-F3 Ctrl-P",    "the previous hit"},
    {"Alt-N Alt-P",        "the next, the previous changed byte"},
    {"Ctrl-B",             "start the mark at the cursor; again ends it"},
    {"Ctrl-C Ctrl-X",      "copy, cut the marked range"},
    {"Ctrl-V",             "paste: inserted in insert mode, else over as many"},
    {"Ctrl-K",             "delete the marked range"},
    {"Ctrl-L",             "fill the marked range with a byte or hex bytes"},
    {"Ctrl-W",             "paste hex bytes typed at a prompt"},
    {"Esc",                "unmark; in a prompt, give up"},
    {"Ctrl-S",             "save; when FILE changed meanwhile, save as"},
    {"Ctrl-E",             "write the edits as a diff for tavlorn-patch"},
    {"F2 Ctrl-T",          "show, hide the data inspector"},
    {"F1",                 "this help"},
    {"Alt-Z",              "suspend; fg in the shell goes on"},
    {"Ctrl-Q",             "quit; asks first when there are unsaved changes"},
};
// clang-format on
const std::size_t keyHelpCount = sizeof keyHelp / sizeof keyHelp[0];

namespace {

constexpr int keysColumn = 2;
// The longest key text, "Ctrl-Home Ctrl-End", has 18 characters and fills columns 2 to 19, which
// leaves three blanks before the description. A longer key text needs this column moved.
constexpr int whatColumn = 23;

// Entries a page holds: the rows between the heading and the last line.
std::size_t pageEntries(const EditSession& session) {
  int rows = session.terminal->rows - 2;
  // At least one entry, however short the terminal: pageCount divides by this number, and a
  // negative one would turn huge in the cast.
  return rows < 1 ? 1 : static_cast<std::size_t>(rows);
}

// Rounds up, so a last page that is partly filled counts. With the 28 entries and 24 rows, a page
// holds 22 and (28 + 21) / 22 gives 2 pages.
int pageCount(const EditSession& session) {
  std::size_t per = pageEntries(session);
  return static_cast<int>((keyHelpCount + per - 1) / per);
}

void drawLine(Terminal& terminal, int row, int column, const char* text,
              unsigned look) {
  drawText(terminal, row, column, text, std::strlen(text), look);
}

}  // namespace

void openHelp(EditSession& session) {
  session.help = true;
  session.helpPage = 0;
}

void drawHelp(EditSession& session) {
  Terminal& terminal = *session.terminal;
  int pages = pageCount(session);
  // The terminal may have grown since the page was turned: going from 24 to 30 rows leaves one
  // page where there were two, and helpPage 1 must become 0 or no entry would be drawn.
  if (session.helpPage >= pages) session.helpPage = pages - 1;
  std::size_t per = pageEntries(session);
  std::size_t first = static_cast<std::size_t>(session.helpPage) * per;
  drawLine(terminal, 0, 0, "tavlorn-edit: the keys", lookStrong);
  for (std::size_t i = 0; i < per && first + i < keyHelpCount; ++i) {
    int row = 1 + static_cast<int>(i);
    drawLine(terminal, row, keysColumn, keyHelp[first + i].keys, lookStrong);
    drawLine(terminal, row, whatColumn, keyHelp[first + i].what, lookPlain);
  }
  LineText last;
  if (pages > 1) {
    addText(last, "page ");
    addDecimal(last, static_cast<std::uint64_t>(session.helpPage + 1));
    addText(last, " of ");
    addDecimal(last, static_cast<std::uint64_t>(pages));
    addText(last, ": PgDn, PgUp turn; any other key closes the help");
  } else {
    addText(last, "Any key closes the help");
  }
  drawText(terminal, terminal.rows - 1, 0, last.chars, last.length, lookBar);
  fillRow(terminal, terminal.rows - 1, static_cast<int>(last.length), lookBar);
}

// Page turns stop at the first and the last page, and the arrow keys Up and Down turn pages as
// well.
void helpKey(EditSession& session, const Key& key) {
  if (key.name == KeyName::pageDown || key.name == KeyName::down) {
    if (session.helpPage + 1 < pageCount(session)) ++session.helpPage;
    return;
  } else if (key.name == KeyName::pageUp || key.name == KeyName::up) {
    if (session.helpPage > 0) --session.helpPage;
    return;
  } else if (key.name == KeyName::resize) {
    // A resize arrives as a key too, but it is not one the user pressed, so it must not close the
    // help.
    return;
  }
  session.help = false;
}

}  // namespace tavlorn
