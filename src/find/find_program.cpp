/*
 * Builds the constant that gives the program's name, its help, two of its exit codes and its
 * option table. Help and table are both made from the same option rows, so they list the same
 * options.
 */
#include "find/find_program.h"

#include "find/find_run.h"

namespace tavlorn {

namespace {

#define TAVLORN_OPTION_TABLE "find/find_option_table.h"
#include "program/option_rows.h"

constexpr char helpStart[] =
    "Usage: tavlorn-find [OPTION]... PATTERN [FILE]...\n"
    "   or: tavlorn-find [OPTION]... -e PATTERN|-t TEXT... [FILE]...\n"
    "Find every place where PATTERN occurs in each FILE (standard input when\n"
    "there is none, or for -) and show the dump lines that hold it, as\n"
    "tavlorn -nl lays them out; tavlorn-patch FILE applies them once edited.\n"
    "PATTERN is hexadecimal pairs, blanks between them or not: ?? is any\n"
    "byte, ? in one digit any nibble (\"4D 5A ?? 00\", \"4?\").\n";

constexpr char helpEnd[] = "Exit status: 0 found, 1 not found, 2 trouble.\n";

// The template argument measures the same three pieces the call then joins: change one list and
// the other must follow.
constexpr auto texts =
    optionTexts<helpLength(helpStart, rows, helpEnd)>(helpStart, rows, helpEnd);

}  // namespace

const Companion findProgram = {
    "tavlorn-find", texts.help, static_cast<int>(FindExit::found),
    static_cast<int>(FindExit::trouble),
    optionTableOf(rows, texts, FaultNaming::asTyped)};

}  // namespace tavlorn
