/*
 * Builds the --help text at compile time from a fixed start, the option table's rows and a fixed
 * end, and joins it with the name, exit codes and options in editProgram.
 */
#include "edit/edit_program.h"

namespace tavlorn {

namespace {

#define TAVLORN_OPTION_TABLE "edit/edit_option_table.h"
#include "program/option_rows.h"

constexpr char helpStart[] =
    "Usage: tavlorn-edit [OPTION]... FILE\n"
    "Edit FILE in the terminal, laid out as tavlorn lays out its lines: the\n"
    "offset, the bytes as hexadecimal pairs and as characters. Overwrite or\n"
    "insert bytes, search, undo and redo; the edits are saved through\n"
    "tavlorn-patch's run. F1 in the editor lists every key.\n";

constexpr char helpEnd[] =
    "Exit status: 0 saved or nothing to save, 1 quit with unsaved changes\n"
    "discarded, 2 trouble.\n";

// The length is a template argument, so it is worked out first, from the same three parts.
constexpr auto texts =
    optionTexts<helpLength(helpStart, rows, helpEnd)>(helpStart, rows, helpEnd);

}  // namespace

const Companion editProgram = {
    "tavlorn-edit", texts.help, static_cast<int>(EditExit::done),
    static_cast<int>(EditExit::trouble),
    optionTableOf(rows, texts, FaultNaming::asLibrary)};

}  // namespace tavlorn
