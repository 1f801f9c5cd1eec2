// tavlorn-diff's options, one row each, in the order of --help: the one
// place they are written. The columns, and how the rows are expanded, are
// in program/option_table.h; diff_options.cpp reads the options by them,
// diff_program.cpp lays out --help from them, and the build writes the
// manual page's OPTIONS and the completion scripts from them.
#include "program/option_texts.h"

// clang-format off
TAVLORN_OPTION(width, "width", 'w', required, "N",
  "bytes per line, 1 to 100 (default 16)",
  "bytes per line, 1 to 100", "bytes per line", "",
  R"man(
Bytes per line, 1 to 100; 16 by default.
)man")
TAVLORN_OPTION(context, "context", 'C', required, "N",
  "show up to N unchanged lines around each change",
  "unchanged lines around each change", "lines", "",
  R"man(
Show up to
.I n
unchanged lines before and after each change (of
.I old
in a hunk), behind a blank;
.B tavlorn-patch
checks them too.
)man")
TAVLORN_OPTION(brief, "brief", 'q', none, "",
  "only say whether the files differ",
  "only say whether the files differ", "", "",
  R"man(
Only say whether the files differ.
)man")
TAVLORN_OPTION(color, "color", 0, optional, "WHEN",
  "colour the lines: auto (the default: on a terminal,\n"
  "unless NO_COLOR is set), always, never",
  "colour the lines", "(auto always never)", "",
  R"man(
Show the
.B \-
lines in red, the
.B +
lines in green, with the changed bytes standing out, and hunk headers in
cyan.
.I when
is
.B auto
(the default: colour on a terminal only, and not when the environment
variable
.B NO_COLOR
is set and not empty),
.B always
(also what
.B \-\-color
alone means, whatever
.B NO_COLOR
says) or
.BR never .
)man")
#define TAVLORN_PROGRESS_WORK                                                 \
  "(\"tavlorn\\-diff: comparing 1.2 GiB of 5.0 GiB, 1.9 GiB/s, 2 s left\";\n" \
  "while it compares the files, indexes\n"                                  \
  ".IR old ,\n"                                                             \
  "and follows them),\n"
#include "program/progress_option.h"
// --help and --version, last as in every companion.
#include "program/command_options.h"
// clang-format on
