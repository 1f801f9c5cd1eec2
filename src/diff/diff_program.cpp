#include "diff/diff_program.h"

#include "diff/diff_run.h"

namespace tavlorn {

namespace {

const char helpText[] =
    "Usage: tavlorn-diff [OPTION]... OLD NEW\n"
    "Show the lines where OLD and NEW differ as dump lines: the old line\n"
    "behind -, the new one behind +. Where content moved, each change is a\n"
    "hunk, \"@@ -OFFSETh,N +OFFSETh,M @@\", with the lines of both files.\n"
    "tavlorn-patch OLD applies the output; tavlorn-patch -R NEW undoes it.\n"
    "OLD or NEW may be -, standard input.\n"
    "\n"
    "  -w, --width=N      bytes per line, 1 to 100 (default 16)\n"
    "  -C, --context=N    show up to N unchanged lines around each change\n"
    "  -q, --brief        only say whether the files differ\n"
    "      --color[=WHEN] colour the lines: auto (the default: on a terminal,\n"
    "                     unless NO_COLOR is set), always, never\n"
    "      --progress=WHEN  a progress line on standard error on long work:\n"
    "                     auto (the default: when it is a terminal and\n"
    "                     standard output is not), always, never\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 identical, 1 different, 2 trouble.\n";

}  // namespace

const Companion diffProgram = {
    "tavlorn-diff",
    helpText,
    static_cast<int>(DiffExit::same),
    static_cast<int>(DiffExit::trouble),
};

}  // namespace tavlorn
