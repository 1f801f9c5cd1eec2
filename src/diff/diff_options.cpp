/*
 * Turns the arguments into DiffOptions or a refusal: readOptions goes through the options, passing
 * the companion's own to readOption, and what it leaves from optind on must be exactly OLD and
 * NEW.
 */
#include "diff/diff_options.h"

#include <cstring>

#include "diff/diff_program.h"
#include "program/option_value.h"

namespace tavlorn {

namespace {

#define TAVLORN_OPTION_TABLE "diff/diff_option_table.h"
#include "program/option_rows.h"

// Takes one of the companion's own options into o (see readOptions).
const char* readOption(int row, const char* value, DiffOptions& o) {
  switch (static_cast<OptionId>(row)) {
    case OptionId::width:
      return readWidthValue(value, o.width);
    case OptionId::context:
      return readNumberValue(value, 0, ~std::uint64_t{0} / 10,
                             "the context is a number of lines", o.context);
    case OptionId::brief:
      o.brief = true;
      return nullptr;
    default:  // the program layer's, which readOptions reads
      return nullptr;
  }
}

}  // namespace

DiffCommandLine readDiffCommandLine(int argc, char* const* argv) {
  DiffCommandLine line;
  DiffOptions& o = line.options;
  SharedValues shared = {&o.color, &o.progress};
  if (!readOptions(diffProgram.options, shared, argc, argv, line.word,
                   readOption, o))
    return line;
  // For "tavlorn-diff -w 8 a b" argc is 5 and optind 3, which leaves the two names.
  if (argc - optind < 2) return refused(line, "OLD and NEW are needed", "");
  if (argc - optind > 2)
    return refused(line, "too many arguments", argv[optind + 2]);
  o.oldPath = argv[optind];
  o.newPath = argv[optind + 1];
  // Both would read the one stream, and the first would take it to its end, leaving nothing for
  // the second.
  if (std::strcmp(o.oldPath, "-") == 0 && std::strcmp(o.newPath, "-") == 0)
    return refused(line, "standard input can be OLD or NEW, not both", "");
  return line;
}

}  // namespace tavlorn
