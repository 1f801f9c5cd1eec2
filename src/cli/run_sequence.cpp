/*
 * Carries one run from the banner to the exit code. The options fill dumpSettings, planRange
 * combines these with the opened input into dumpPlan, and dumpRange writes the dump from all
 * three. A step that fails ends the process through endRun, so each step can count on the ones
 * before it.
 */
#include "cli/run_sequence.h"

#include "cli/banner.h"
#include "cli/channels.h"
#include "cli/input_file.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/process_end.h"
#include "cli/settings.h"
#include "dump/dump_range.h"
#include "dump/range_plan.h"

namespace tavlorn {

namespace {

DumpSettings dumpSettings;
DumpPlan dumpPlan;

[[noreturn]] void endWithPath(const char* text, int code) {
  writeText(err, text);
  writeBytes(err, dumpSettings.inputPath.data(), dumpSettings.inputPath.size());
  writeChar(err, '\n');
  endRun(code);
}

// Call only with a status other than ok: whatever is not startBeyondEnd is reported as a bad
// offset width.
[[noreturn]] void endWithPlanError(PlanStatus status) {
  if (status == PlanStatus::startBeyondEnd) {
    writeText(err, startBeyondEndMessage);
  } else {
    writeText(err, offsetWidthMessage);
    writeDecimal(err, dumpSettings.offsetWidth);
    writeText(err, offsetWidthTail);
  }
  endRun(3);
}

}  // namespace

void runTavlorn(int argc, const char* const* argv) {
  if (!hasNoLogoOption(argc, argv)) printBanner();
  if (argc <= 1) {
    printShortUsage();
    endRun(1);
  }
  parseOptions(argc, argv, dumpSettings);

  if (!openInput(inputFile, dumpSettings.inputPath.c_str()))
    endWithPath(openingFileMessage, 4);

  PlanStatus planned = planRange(dumpSettings, inputFile, dumpPlan);
  if (planned != PlanStatus::ok) endWithPlanError(planned);

  // A reader that went away ends the run as a success: it saw what it wanted.
  if (dumpRange(dumpSettings, inputFile, dumpPlan) == DumpStatus::shortRead)
    endWithPath(readingFileMessage, 4);

  closeInput(inputFile);
  endRun(0);
}

}  // namespace tavlorn
