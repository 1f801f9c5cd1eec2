// A companion's options as one table, and their reading.
//
// Each companion writes its options once, as the rows of its table header
// (diff/diff_option_table.h and the like, ending with the rows of
// program/command_options.h): one TAVLORN_OPTION(...) line per option, in
// the order --help and the manual page list them.
//
//   TAVLORN_OPTION(ID, LONG, LETTER, VALUE, VALUE_NAME, HELP,
//                  SUMMARY, COMPLETE, EXCLUDES, MANUAL)
//
//   ID          the option's name in the companion's code
//   LONG        its long name, without "--"
//   LETTER      its short option, or 0
//   VALUE       none, required, optional, or repeated (required, and each
//               time given another)
//   VALUE_NAME  the value as --help names it ("N", "WHEN"), or ""
//   HELP        its text in --help, "\n" between its lines
//   SUMMARY     one short line for the shells' lists of options
//   COMPLETE    what the shells offer for the value: "(WORD...)" the words,
//               else a few words on what to type (nothing is offered)
//   EXCLUDES    what zsh stops offering once the option is given, beside
//               the option itself: other options, operand numbers, or "- *"
//               for all (--help)
//   MANUAL      its description in the manual page, roff lines, in raw
//               strings R"man(...)man" whose text starts on the line after
//               the opening; empty for one that shares the next row's
//
// The build reads the same header as text for the manual page's OPTIONS
// and the completion scripts (cmake/option_pages.cmake), so a cell holds
// string literals only, adjacent ones joined, or the name of such a text
// that program/option_texts.h #defines for more than one companion.
//
// program/option_rows.h expands a table header into the rows and the enum
// of their IDs. From the rows come, at compile time, the option lines of
// --help, getopt_long's table and the short-option string (optionTexts);
// readOptions then reads a command line by them. The options of the program
// layer it reads itself, by their long names: --help and --version, which
// answer the command line, and --color and --progress; and it answers
// getopt_long's faults.
#pragma once

#include <getopt.h>

#include <cstddef>

#include "program/command_line.h"
#include "program/option_fault.h"
#include "program/when_word.h"

namespace tavlorn {

enum class OptionValue { none, required, optional, repeated };

// The options of the program layer, which every companion or several have;
// none for the companion's own.
enum class SharedOption { none, help, version, color, progress };

struct OptionRow {
  const char* name;       // the long name, without "--"
  char letter;            // the short option, or 0
  OptionValue value;      // what value it takes
  const char* valueName;  // as --help names the value
  const char* help;       // its lines in --help, "\n" between them
  SharedOption shared;    // none for the companion's own options
};

// The description of a companion's options that readOptions reads by.
struct OptionTable {
  const OptionRow* rows;
  std::size_t rowCount;
  const char* shortOptions;
  const option* longOptions;
  FaultNaming naming;  // how getopt_long's faults name a long option
};

constexpr bool sameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr SharedOption sharedOf(const char* name) {
  return sameText(name, "help")       ? SharedOption::help
         : sameText(name, "version")  ? SharedOption::version
         : sameText(name, "color")    ? SharedOption::color
         : sameText(name, "progress") ? SharedOption::progress
                                      : SharedOption::none;
}

// Where the program layer's options put their values: null for one that
// the companion does not have.
struct SharedValues {
  When* color;
  When* progress;
};

// A help text's option lines start at this column, after at least one blank;
// an option that reaches it is followed by two.
constexpr std::size_t helpColumn = 21;

// Where a text is written: with `at` null, only its length is counted, so
// that one function both sizes and writes the help.
struct TextOut {
  char* at;
  std::size_t length;
};

constexpr void put(TextOut& to, char c) {
  if (to.at) to.at[to.length] = c;
  ++to.length;
}

constexpr void put(TextOut& to, const char* text) {
  while (*text) put(to, *text++);
}

//   -w, --width=N      bytes per line, 1 to 100 (default 16)
//       --color[=WHEN] colour the lines: auto (the default: on a terminal,
//                      unless NO_COLOR is set), always, never
constexpr void putHelpRow(TextOut& to, const OptionRow& row) {
  std::size_t start = to.length;
  put(to, "  ");
  if (row.letter) {
    put(to, '-');
    put(to, row.letter);
    put(to, ", ");
  } else {
    put(to, "    ");
  }
  put(to, "--");
  put(to, row.name);
  if (row.value == OptionValue::optional) {
    put(to, "[=");
    put(to, row.valueName);
    put(to, ']');
  } else if (row.value != OptionValue::none) {
    put(to, '=');
    put(to, row.valueName);
  }
  std::size_t used = to.length - start;
  std::size_t blanks = used < helpColumn ? helpColumn - used : 2;
  for (std::size_t i = 0; i < blanks; ++i) put(to, ' ');
  for (const char* c = row.help; *c; ++c) {
    put(to, *c);
    if (*c == '\n')
      for (std::size_t i = 0; i < helpColumn; ++i) put(to, ' ');
  }
  put(to, '\n');
}

// The whole help: `start` (the usage and what the program does), a blank
// line, a line or more for each row, a blank line and `end`.
template <std::size_t Rows>
constexpr std::size_t putHelp(TextOut& to, const char* start,
                              const OptionRow (&rows)[Rows], const char* end) {
  put(to, start);
  put(to, '\n');
  for (const OptionRow& row : rows) putHelpRow(to, row);
  put(to, '\n');
  put(to, end);
  return to.length;
}

template <std::size_t Rows>
constexpr std::size_t helpLength(const char* start,
                                 const OptionRow (&rows)[Rows],
                                 const char* end) {
  TextOut to{nullptr, 0};
  return putHelp(to, start, rows, end);
}

// ':' first, so that a missing value comes back as ':', then each letter,
// with ':' behind for a value and "::" for an optional one.
template <std::size_t Rows>
constexpr void putShortOptions(TextOut& to, const OptionRow (&rows)[Rows]) {
  put(to, ':');
  for (const OptionRow& row : rows) {
    if (!row.letter) continue;
    put(to, row.letter);
    if (row.value != OptionValue::none) put(to, ':');
    if (row.value == OptionValue::optional) put(to, ':');
  }
}

constexpr int hasArgument(OptionValue value) {
  return value == OptionValue::none       ? no_argument
         : value == OptionValue::optional ? optional_argument
                                          : required_argument;
}

// What a companion's rows make: its --help, whose length is HelpLength, and
// getopt_long's tables, in which each long option's value is longOptionBase
// + its row's place.
template <std::size_t Rows, std::size_t HelpLength>
struct OptionTexts {
  char help[HelpLength + 1];
  char shortOptions[1 + 3 * Rows + 1];
  option longOptions[Rows + 1];  // and the empty entry that ends them
};

// HelpLength is helpLength(start, rows, end). getopt_long's table lists the
// long options in the order of `places` (each row's place once, as an int
// or the enum of the IDs), or of the rows when it is null: an ambiguous
// start lists its possibilities in it.
template <std::size_t HelpLength, std::size_t Rows, typename Place = int>
constexpr OptionTexts<Rows, HelpLength> optionTexts(
    const char* start, const OptionRow (&rows)[Rows], const char* end,
    const Place* places = nullptr) {
  OptionTexts<Rows, HelpLength> texts{};
  TextOut help{texts.help, 0};
  putHelp(help, start, rows, end);
  TextOut letters{texts.shortOptions, 0};
  putShortOptions(letters, rows);
  for (std::size_t i = 0; i < Rows; ++i) {
    int place = places ? static_cast<int>(places[i]) : static_cast<int>(i);
    const OptionRow& row = rows[place];
    texts.longOptions[i] = {row.name, hasArgument(row.value), nullptr,
                            longOptionBase + place};
  }
  texts.longOptions[Rows] = {nullptr, 0, nullptr, 0};
  return texts;
}

template <std::size_t Rows, std::size_t HelpLength>
constexpr OptionTable optionTableOf(const OptionRow (&rows)[Rows],
                                    const OptionTexts<Rows, HelpLength>& texts,
                                    FaultNaming naming) {
  return {rows, Rows, texts.shortOptions, texts.longOptions, naming};
}

// True when `places` holds each of the Rows places once.
template <std::size_t Rows, typename Place>
constexpr bool eachPlaceOnce(const Place (&places)[Rows]) {
  for (std::size_t i = 0; i < Rows; ++i) {
    std::size_t seen = 0;
    for (Place place : places)
      if (static_cast<std::size_t>(place) == i) ++seen;
    if (seen != 1) return false;
  }
  return true;
}

// What nextOption found: the row of one of the companion's own options,
// with its value (null when it has none), or one of the two below.
struct FoundOption {
  int row;
  const char* value;
};

constexpr int optionsEnd = -1;       // no more options: optind is the first
                                     // operand
constexpr int optionsAnswered = -2;  // the word answers the command line

// Makes getopt_long start over: it keeps its place in globals, a pointer
// into the last command line among them.
void startOptions();

// The next of the companion's own options in argv, the program layer's read
// on the way into `shared`. For --help and --version sets word.command, for
// a fault getopt_long found or a value refused the usage error, and returns
// optionsAnswered.
FoundOption nextOption(const OptionTable& table, const SharedValues& shared,
                       int argc, char* const* argv, CommandWord& word);

// Reads the options of argv from the start: the program layer's into
// `shared`, each of the companion's own with read(row, value, into...),
// which takes the option of table.rows[row] and its value (null when none
// was given) and returns null, or the problem of a value it refuses. True
// when all are read and the operands start at optind; false when `word`
// answers the command line: --help, --version, a fault getopt_long found or
// a refused value (the usage error names the value).
template <typename... Into>
bool readOptions(const OptionTable& table, const SharedValues& shared, int argc,
                 char* const* argv, CommandWord& word,
                 const char* (*read)(int, const char*, Into&...),
                 Into&... into) {
  startOptions();
  for (;;) {
    FoundOption found = nextOption(table, shared, argc, argv, word);
    if (found.row == optionsEnd) return true;
    if (found.row == optionsAnswered) return false;
    if (const char* problem = read(found.row, found.value, into...)) {
      word = usageError(problem, found.value);
      return false;
    }
  }
}

}  // namespace tavlorn
