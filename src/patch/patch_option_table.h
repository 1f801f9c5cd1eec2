// tavlorn-patch's options, one row each, in the order of --help: the one
// place they are written. The columns, and how the rows are expanded, are
// in program/option_table.h; patch_options.cpp reads the options by them,
// patch_program.cpp lays out --help from them, and the build writes the
// manual page's OPTIONS and the completion scripts from them.
#include "program/option_texts.h"

// clang-format off
TAVLORN_OPTION(reverse, "reverse", 'R', none, "",
  "swap the roles of - and + lines (undo a diff)",
  "swap the roles of - and + lines", "", "",
  R"man(
Swap the roles of
.B \-
and
.B +
lines and of the two size lines: undo a diff.
A DUMP of plain dump lines, with no line of a diff, is refused: there is
nothing in it to undo.
)man")
TAVLORN_OPTION(relocate, "relocate", 0, none, "",
  "apply each hunk of a diff where its bytes are now\n"
  "(FILE is another version of OLD), and say where",
  "apply each hunk where its bytes are now", "", "",
  R"man(
Apply a diff made from another version of
.IR file :
a hunk whose
.B \-
side and context are not where the diff says is looked for, first where the
hunks before it moved to, then anywhere in
.IR file ,
and applied where its bytes are, when that is one place.
Each moved hunk is said on standard error
.RB ( "d.diff:4: hunk 1 applied at 0x1F2A0 (+0x40)" ).
A hunk found nowhere, in more than one place, or out of order with the
others refuses the whole patch.
A hunk of fewer than 8 bytes of
.B \-
side and context is not looked for;
.B "tavlorn\-diff \-C"
gives it more.
Lines of a diff at equal offsets move the same way, each run of lines that
meet as one.
)man")
TAVLORN_OPTION(check, "check", 0, none, "",
  "write nothing; exit 0 if FILE holds the dump already",
  "write nothing; does FILE hold the dump already?", "", "--dry-run",
  R"man(
Write nothing; end with 0 when
.I file
holds every byte, and the size, that the dump would write, and with 1 when it
does not, naming the first line that differs.
)man")
TAVLORN_OPTION(dryRun, "dry-run", 0, none, "",
  "check everything, write nothing, say what would be\n"
  "written",
  "check everything, write nothing, say what", "", "--check",
  R"man(
Do every check, write nothing, and say what would change: for lines in
order of offset, each run of bytes that would change, with its old and new
pairs
.RB ( "change 0x6 to 0x8 (2 bytes): 77 6F \-> 57 4F" ),
and bytes past the end as added (at most 20 runs, then how many more); for
lines out of order, the byte ranges they write.
A summary line ends the list.
)man")
TAVLORN_OPTION(grow, "grow", 0, none, "",
  "let lines reach past the end of FILE",
  "let lines reach past the end of FILE", "", "",
  R"man(
Let lines reach past the end of
.IR file ;
a gap between the end and a line is filled with zeros.
)man")
TAVLORN_OPTION(makeNew, "new", 0, none, "",
  "make FILE when it does not exist (a diff from an\n"
  "empty file makes it without)",
  "make FILE when it does not exist", "", "",
  R"man(
Make
.I file
when it does not exist.
Without it a missing
.I file
is refused (a name typed wrong makes no file), unless the dump is a diff
from an empty file
.RB ( "\-size 0" ,
or
.B +size 0
with
.BR \-R ).
)man")
TAVLORN_OPTION(hexOnly, "hex-only", 0, none, "",
  "read the pairs alone: the dump was made with -nc, or\n"
  "its character column does not matter (re-encoded)",
  "read the pairs alone (-nc, or a re-encoded dump)", "", "--with-text",
  R"man(
Read the pairs alone: the dump was made with
.B \-nc
and has no character column, or its character column does not matter.
A dump that an editor saved in another encoding, its characters from 0x80
turned into characters of several bytes, reads this way (its column counted
in UTF-8 characters); without
.B \-\-hex\-only
such a dump is refused in one line that says so.
)man")
TAVLORN_OPTION(withText, "with-text", 0, none, "",
  "the dump has its character column",
  "the dump has its character column", "", "--hex-only",
  R"man(
Every line of the dump has its character column.
)man")
TAVLORN_OPTION(noTextCheck, "no-text-check", 0, none, "",
  "do not compare the character column with the pairs",
  "do not compare the character column with the pairs", "", "",
  R"man(
Do not compare the character column with the hexadecimal pairs.
)man")
TAVLORN_OPTION(recover, "recover", 0, none, "",
  "only put FILE back as it was before a patch that was\n"
  "interrupted (every run does that first)",
  "only put FILE back as it was before an interrupted patch", "", "2",
  R"man(
Only put
.I file
back as it was before an interrupted patch, from its journal, and end
(exit status 0 also when there was nothing to do).
Every run that writes does this first.
)man")
TAVLORN_OPTION(progress, "progress", 0, required, "WHEN",
  "a progress line on standard error while FILE is\n"
  "rebuilt: auto (the default: when it is a terminal\n"
  "and standard output is not), always, never",
  "a progress line while FILE is rebuilt", "(auto always never)", "",
  TAVLORN_PROGRESS_MANUAL_START R"man(
(while
.I file
is rebuilt from a diff of hunks, "tavlorn\-patch: rebuilding 1.2 GiB of
2.0 GiB, 900.0 MiB/s, 1 s left"),
)man" TAVLORN_PROGRESS_MANUAL_END)
#include "program/command_options.h"
// clang-format on
