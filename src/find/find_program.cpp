#include "find/find_program.h"

#include "find/find_run.h"

namespace tavlorn {

namespace {

const char helpText[] =
    "Usage: tavlorn-find [OPTION]... PATTERN [FILE]...\n"
    "   or: tavlorn-find [OPTION]... -e PATTERN|-t TEXT... [FILE]...\n"
    "Find every place where PATTERN occurs in each FILE (standard input when\n"
    "there is none, or for -) and show the dump lines that hold it, as\n"
    "tavlorn -nl lays them out; tavlorn-patch FILE applies them once edited.\n"
    "PATTERN is hexadecimal pairs, blanks between them or not: ?? is any\n"
    "byte, ? in one digit any nibble (\"4D 5A ?? 00\", \"4?\").\n"
    "\n"
    "  -e, --pattern=PATTERN  a hexadecimal pattern; more than once for "
    "several\n"
    "  -t, --text=TEXT    a pattern of the bytes of TEXT\n"
    "  -i, --ignore-case  TEXT matches ASCII letters in either case\n"
    "  -w, --width=N      bytes per line, 1 to 100 (default 16)\n"
    "  -C, --context=N    show N lines before and after each hit (up to "
    "10000)\n"
    "      --offsets      one hexadecimal offset per hit instead of lines\n"
    "  -c, --count        the number of hits in each FILE\n"
    "  -m, --max-count=N  stop after N hits in each FILE\n"
    "  -q, --quiet        print nothing; exit 0 at the first hit\n"
    "      --from=OFF     search from offset OFF (hexadecimal)\n"
    "      --to=OFF       search up to offset OFF, excluded (hexadecimal)\n"
    "      --color[=WHEN] mark the hits: auto (the default: on a terminal,\n"
    "                     unless NO_COLOR is set), always, never\n"
    "      --progress=WHEN  a progress line on standard error on long work:\n"
    "                     auto (the default: when it is a terminal and\n"
    "                     standard output is not), always, never\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 found, 1 not found, 2 trouble.\n";

}  // namespace

const Companion findProgram = {
    "tavlorn-find",
    helpText,
    static_cast<int>(FindExit::found),
    static_cast<int>(FindExit::trouble),
};

}  // namespace tavlorn
