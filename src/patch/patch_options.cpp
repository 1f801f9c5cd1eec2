#include "patch/patch_options.h"

#include "patch/patch_program.h"
#include "program/option_value.h"

namespace tavlorn {

namespace {

#define TAVLORN_OPTION_TABLE "patch/patch_option_table.h"
#include "program/option_rows.h"

// What the options say beside the options themselves: which of the two
// that do not go together were given.
struct Given {
  bool hexOnly = false, withText = false;
};

// Takes one of the companion's own options into o (see readOptions); none
// of them has a value.
const char* readOption(int row, const char* /* value */, PatchOptions& o,
                       Given& given) {
  switch (static_cast<OptionId>(row)) {
    case OptionId::reverse:
      o.reverse = true;
      return nullptr;
    case OptionId::relocate:
      o.relocate = true;
      return nullptr;
    case OptionId::check:
      o.check = true;
      return nullptr;
    case OptionId::dryRun:
      o.dryRun = true;
      return nullptr;
    case OptionId::grow:
      o.grow = true;
      return nullptr;
    case OptionId::makeNew:
      o.makeNew = true;
      return nullptr;
    case OptionId::hexOnly:
      o.columns = DumpColumns::hexOnly;
      given.hexOnly = true;
      return nullptr;
    case OptionId::withText:
      o.columns = DumpColumns::withText;
      given.withText = true;
      return nullptr;
    case OptionId::noTextCheck:
      o.textCheck = false;
      return nullptr;
    case OptionId::recover:
      o.recover = true;
      return nullptr;
    default:  // the program layer's, which readOptions reads
      return nullptr;
  }
}

}  // namespace

PatchCommandLine readPatchCommandLine(int argc, char* const* argv) {
  PatchCommandLine line;
  PatchOptions& o = line.options;
  Given given;
  SharedValues shared = {nullptr, &o.progress};
  if (!readOptions(patchProgram.options, shared, argc, argv, line.word,
                   readOption, o, given))
    return line;
  int left = argc - optind;
  if (left < 1) return refused(line, "FILE is missing", "");
  if (o.recover && left > 1)
    return refused(line, "--recover takes FILE alone", argv[optind + 1]);
  if (left > 2) return refused(line, "too many arguments", argv[optind + 2]);
  o.file = argv[optind];
  if (left == 2) o.dump = argv[optind + 1];
  if (o.check && o.dryRun)
    return refused(line, "--check and --dry-run do not go together", "");
  if (given.hexOnly && given.withText)
    return refused(line, "--hex-only and --with-text do not go together", "");
  return line;
}

}  // namespace tavlorn
