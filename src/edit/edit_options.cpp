/*
 * Turns the arguments into an EditCommandLine. readOptions hands the editor's own options to
 * readOption, which fills line.options; what remains from optind on must be exactly one word,
 * FILE. If readOptions returns false, the line goes back at once with file still null.
 */
#include "edit/edit_options.h"

#include "edit/edit_program.h"
#include "program/option_value.h"

namespace tavlorn {

namespace {

#define TAVLORN_OPTION_TABLE "edit/edit_option_table.h"
#include "program/option_rows.h"

// Takes one of the editor's own options into o (see readOptions).
const char* readOption(int row, const char* value, EditOptions& o) {
  switch (static_cast<OptionId>(row)) {
    case OptionId::width:
      return readWidthValue(value, o.width);
    case OptionId::readOnly:
      o.readOnly = true;
      return nullptr;
    default:  // the program layer's, which readOptions reads
      return nullptr;
  }
}

}  // namespace

EditCommandLine readEditCommandLine(int argc, char* const* argv) {
  EditCommandLine line;
  EditOptions& o = line.options;
  SharedValues shared = {nullptr, nullptr};
  if (!readOptions(editProgram.options, shared, argc, argv, line.word,
                   readOption, o))
    return line;
  // optind now stands at the first word that is not an option.
  int left = argc - optind;
  if (left < 1) return refused(line, "FILE is missing", "");
  if (left > 1) return refused(line, "too many arguments", argv[optind + 1]);
  o.file = argv[optind];
  return line;
}

}  // namespace tavlorn
