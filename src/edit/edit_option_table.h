// tavlorn-edit's options, one row each, in the order of --help: the one
// place they are written. The columns, and how the rows are expanded, are
// in program/option_table.h; edit_options.cpp reads the options by them,
// edit_program.cpp lays out --help from them, and the build writes the
// manual page's OPTIONS and the completion scripts from them.
#include "program/option_texts.h"

// clang-format off
TAVLORN_OPTION(width, "width", 'w', required, "N",
  "bytes per line, 1 to 100 (default: the largest\n"
  "multiple of 8 that fits the terminal)",
  "bytes per line, 1 to 100", "bytes per line", "",
  R"man(
Bytes per line, 1 to 100. By default the largest multiple of 8 whose line
fits the terminal's width (fewer than 8 on a terminal narrower than that),
chosen again when the terminal is resized.
)man")
TAVLORN_OPTION(readOnly, "read-only", 'r', none, "",
  "show FILE, never change it",
  "show the file, never change it", "", "",
  R"man(
Show
.I file
and never change it: the keys that edit or save say
.B read-only
and do nothing. A
.I file
that cannot be written is shown so without the option.
)man")
// --help and --version, last as in every companion.
#include "program/command_options.h"
// clang-format on
