/*
 * Puts together tavlorn-diff's Companion: its name, help text, exit statuses and option table, the
 * help being laid out at compile time from the option rows between helpStart and helpEnd.
 */
#include "diff/diff_program.h"

#include "diff/diff_run.h"

namespace tavlorn {

namespace {

#define TAVLORN_OPTION_TABLE "diff/diff_option_table.h"
#include "program/option_rows.h"

constexpr char helpStart[] =
    "Usage: tavlorn-diff [OPTION]... OLD NEW\n"
    "Show the lines where OLD and NEW differ as dump lines: the old line\n"
    "behind -, the new one behind +. Where content moved, each change is a\n"
    "hunk, \"@@ -OFFSETh,N +OFFSETh,M @@\", with the lines of both files.\n"
    "tavlorn-patch OLD applies the output; tavlorn-patch -R NEW undoes it.\n"
    "OLD or NEW may be -, standard input.\n";

// Written by hand, so a change to DiffExit's values has to be made here too.
constexpr char helpEnd[] =
    "Exit status: 0 identical, 1 different, 2 trouble.\n";

// helpLength sizes the text first, so it must get the same three parts as the call.
constexpr auto texts =
    optionTexts<helpLength(helpStart, rows, helpEnd)>(helpStart, rows, helpEnd);

}  // namespace

const Companion diffProgram = {
    "tavlorn-diff", texts.help, static_cast<int>(DiffExit::same),
    static_cast<int>(DiffExit::trouble),
    optionTableOf(rows, texts, FaultNaming::asLibrary)};

}  // namespace tavlorn
