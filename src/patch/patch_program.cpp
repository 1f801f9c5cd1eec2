#include "patch/patch_program.h"

#include <iterator>

#include "patch/patch_run.h"

namespace tavlorn {

namespace {

#define TAVLORN_OPTION_TABLE "patch/patch_option_table.h"
#include "program/option_rows.h"

constexpr char helpStart[] =
    "Usage: tavlorn-patch [OPTION]... FILE [DUMP]\n"
    "Write the bytes of the dump lines in DUMP into FILE at their offsets.\n"
    "DUMP is standard input when it is absent or -. The whole dump is checked\n"
    "first; if anything is wrong, nothing is written.\n";

constexpr char helpEnd[] =
    "Exit status: 0 written (with --check: FILE holds the dump), 1 an\n"
    "expectation or --check did not hold, 2 trouble; a run stopped by a\n"
    "signal leaves FILE as it was and ends by that signal (128 + N).\n";

// getopt_long's table has an order of its own, not that of --help: an
// ambiguous start lists its possibilities in it ("--n": '--no-text-check'
// '--new'), and those messages stay as they have always been.
constexpr OptionId lookupOrder[] = {
    OptionId::reverse,     OptionId::check,    OptionId::dryRun,
    OptionId::noTextCheck, OptionId::hexOnly,  OptionId::withText,
    OptionId::grow,        OptionId::makeNew,  OptionId::recover,
    OptionId::relocate,    OptionId::progress, OptionId::help,
    OptionId::version,
};
static_assert(std::size(lookupOrder) == std::size(rows) &&
                  eachPlaceOnce(lookupOrder),
              "every option once in getopt_long's table");

constexpr auto texts = optionTexts<helpLength(helpStart, rows, helpEnd)>(
    helpStart, rows, helpEnd, lookupOrder);

}  // namespace

const Companion patchProgram = {
    "tavlorn-patch", texts.help, static_cast<int>(PatchExit::done),
    static_cast<int>(PatchExit::trouble),
    optionTableOf(rows, texts, FaultNaming::asLibrary)};

}  // namespace tavlorn
