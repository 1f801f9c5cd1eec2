// tavlorn-find's options, one row each, in the order of --help: the one
// place they are written. The columns, and how the rows are expanded, are
// in program/option_table.h; find_options.cpp reads the options by them,
// find_program.cpp lays out --help from them, and the build writes the
// manual page's OPTIONS and the completion scripts from them.
#include "program/option_texts.h"

// clang-format off
TAVLORN_OPTION(pattern, "pattern", 'e', repeated, "PATTERN",
  "a hexadecimal pattern; more than once for several",
  "a hexadecimal pattern", "pattern", "",
  R"man(
A hexadecimal pattern. Given more than once, or with
.BR \-t ,
every pattern is searched for; the first operand is then a
.IR file .
)man")
TAVLORN_OPTION(text, "text", 't', repeated, "TEXT",
  "a pattern of the bytes of TEXT",
  "a pattern of the bytes of a text", "text", "",
  R"man(
A pattern of the bytes of
.IR text ,
as they are.
)man")
TAVLORN_OPTION(ignoreCase, "ignore-case", 'i', none, "",
  "TEXT matches ASCII letters in either case",
  "ASCII letters of a text in either case", "", "",
  R"man(
The patterns of
.B \-t
match ASCII letters in either case; bytes above 0x7F are compared as they
are.
)man")
TAVLORN_OPTION(width, "width", 'w', required, "N",
  "bytes per line, 1 to 100 (default 16)",
  "bytes per line, 1 to 100", "bytes per line", "",
  R"man(
Bytes per line, 1 to 100 (default 16).
)man")
TAVLORN_OPTION(context, "context", 'C', required, "N",
  "show N lines before and after each hit (up to 10000)",
  "lines before and after each hit", "lines", "",
  R"man(
Show up to
.I n
lines (at most 10000) before and after the lines of each hit.
)man")
TAVLORN_OPTION(offsets, "offsets", 0, none, "",
  "one hexadecimal offset per hit instead of lines",
  "one offset per hit", "", "",
  R"man(
One line per hit instead: its offset in hexadecimal, 8 digits or more,
after
.IB file :
(no blank, as grep writes it) when there are several files, and followed
by the pattern's place when there are several patterns.
)man")
TAVLORN_OPTION(count, "count", 'c', none, "",
  "the number of hits in each FILE",
  "the number of hits in each file", "", "",
  R"man(
The number of hits in each file, after
.IB file :
when there are several; with one file, the count alone.
)man")
TAVLORN_OPTION(maxCount, "max-count", 'm', required, "N",
  "stop after N hits in each FILE",
  "stop after this many hits", "hits", "",
  R"man(
Stop after
.I n
hits in each file.
)man")
TAVLORN_OPTION(quiet, "quiet", 'q', none, "",
  "print nothing; exit 0 at the first hit",
  "print nothing; exit 0 at the first hit", "", "",
  R"man(
Print nothing; end with exit status 0 at the first hit.
)man")
TAVLORN_OPTION(from, "from", 0, required, "OFF",
  "search from offset OFF (hexadecimal)",
  "search from this offset", "offset (hexadecimal)", "",
  R"man()man")
TAVLORN_OPTION(to, "to", 0, required, "OFF",
  "search up to offset OFF, excluded (hexadecimal)",
  "search up to this offset", "offset (hexadecimal)", "",
  R"man(
Search only for hits that lie wholly from offset
.I off
on, or before
.IR off .
Offsets are hexadecimal, with
.B 0x
in front or
.B h
behind if one likes. The lines shown stay within the lines of the range.
)man")
TAVLORN_OPTION(color, "color", 0, optional, "WHEN",
  "mark the hits: auto (the default: on a terminal,\n"
  "unless NO_COLOR is set), always, never",
  "mark the hits", "(auto always never)", "",
  R"man(
Mark the hits' pairs and characters:
.B auto
(the default: on a terminal, unless
.B NO_COLOR
is set),
.BR always ,
or
.BR never .
)man")
#define TAVLORN_PROGRESS_WORK                                                 \
  "(while it searches a file,\n"                                            \
  "\"tavlorn\\-find: searching 3.1 GiB of 8.0 GiB, 2.4 GiB/s, 2 s left\"; "  \
  "of a\n"                                                                  \
  "file whose size is not known ahead, how far and how fast),\n"
#include "program/progress_option.h"
// --help and --version, last as in every companion.
#include "program/command_options.h"
// clang-format on
