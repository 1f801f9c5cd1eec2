#include "program/option_table.h"

#include <getopt.h>

#include "program/option_fault.h"
#include "program/option_value.h"

namespace tavlorn {

namespace {

// The row of what getopt_long returned: a long option's value, or a
// letter; -1 for '?' and ':', its faults.
int rowOf(const OptionTable& table, int c) {
  if (c >= longOptionBase) return c - longOptionBase;
  for (std::size_t i = 0; i < table.rowCount; ++i)
    if (table.rows[i].letter && table.rows[i].letter == c)
      return static_cast<int>(i);
  return -1;
}

// Reads one of the program layer's options: sets word for --help and
// --version, and returns the problem of a value refused, else null.
const char* readShared(SharedOption option, const char* value,
                       const SharedValues& shared, CommandWord& word) {
  switch (option) {
    case SharedOption::none:
      break;
    case SharedOption::help:
      word.command = Command::help;
      break;
    case SharedOption::version:
      word.command = Command::version;
      break;
    case SharedOption::color:
      return readColorValue(value, *shared.color);
    case SharedOption::progress:
      return readProgressValue(value, *shared.progress);
  }
  return nullptr;
}

}  // namespace

void startOptions() {
  // 0, which the GNU and the BSD getopt both take as a whole restart, not
  // 1; and getopt_long says nothing itself, so that the program's own
  // message is the only one.
  optind = 0;
  opterr = 0;
}

FoundOption nextOption(const OptionTable& table, const SharedValues& shared,
                       int argc, char* const* argv, CommandWord& word) {
  for (;;) {
    int c =
        getopt_long(argc, argv, table.shortOptions, table.longOptions, nullptr);
    if (c == -1) return {optionsEnd, nullptr};
    int row = rowOf(table, c);
    if (row < 0) {
      word = optionFault(argv, table.shortOptions, table.longOptions,
                         table.naming);
      return {optionsAnswered, nullptr};
    }
    SharedOption option = table.rows[row].shared;
    if (option == SharedOption::none) return {row, optarg};
    if (const char* problem = readShared(option, optarg, shared, word)) {
      word = usageError(problem, optarg);
      return {optionsAnswered, nullptr};
    }
    if (word.command != Command::run) return {optionsAnswered, nullptr};
  }
}

}  // namespace tavlorn
