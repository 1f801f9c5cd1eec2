#include "patch/patch_program.h"

#include "patch/patch_run.h"

namespace tavlorn {

namespace {

const char helpText[] =
    "Usage: tavlorn-patch [OPTION]... FILE [DUMP]\n"
    "Write the bytes of the dump lines in DUMP into FILE at their offsets.\n"
    "DUMP is standard input when it is absent or -. The whole dump is checked\n"
    "first; if anything is wrong, nothing is written.\n"
    "\n"
    "  -R, --reverse      swap the roles of - and + lines (undo a diff)\n"
    "      --check        write nothing; exit 0 if FILE holds the dump "
    "already\n"
    "      --dry-run      check everything, write nothing, say what would be\n"
    "                     written\n"
    "      --grow         let lines reach past the end of FILE\n"
    "      --new          make FILE when it does not exist (a diff from an\n"
    "                     empty file makes it without)\n"
    "      --hex-only     read the pairs alone: the dump was made with -nc, "
    "or\n"
    "                     its character column does not matter (re-encoded)\n"
    "      --with-text    the dump has its character column\n"
    "      --no-text-check  do not compare the character column with the "
    "pairs\n"
    "      --recover      only put FILE back as it was before a patch that "
    "was\n"
    "                     interrupted (every run does that first)\n"
    "      --progress=WHEN  a progress line on standard error while FILE is\n"
    "                     rebuilt: auto (the default: when it is a terminal\n"
    "                     and standard output is not), always, never\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 written (with --check: FILE holds the dump), 1 an\n"
    "expectation or --check did not hold, 2 trouble; a run stopped by a\n"
    "signal leaves FILE as it was and ends by that signal (128 + N).\n";

}  // namespace

const Companion patchProgram = {
    "tavlorn-patch",
    helpText,
    static_cast<int>(PatchExit::done),
    static_cast<int>(PatchExit::trouble),
};

}  // namespace tavlorn
