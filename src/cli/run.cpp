#include "cli/run.h"

#include "cli/banner.h"
#include "cli/exit_codes.h"
#include "cli/help_texts.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/run_end.h"
#include "dump/dump_range.h"
#include "dump/range_plan.h"
#include "dump/settings.h"
#include "io/channels.h"
#include "io/input_file.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

DumpSettings dumpSettings;
DumpPlan dumpPlan;

[[noreturn]] void endWith(const char* text, const char* value, const char* tail,
                          ExitCode code) {
  writeText(err, text);
  writeText(err, value);
  writeText(err, tail);
  endRun(code);
}

[[noreturn]] void endWithPath(const char* text, ExitCode code) {
  writeText(err, text);
  writeText(err, dumpSettings.inputPath);
  writeChar(err, '\n');
  endRun(code);
}

[[noreturn]] void endWithPlanError(PlanStatus status) {
  if (status == PlanStatus::startBeyondEnd) {
    writeText(err, startBeyondEndMessage);
  } else {
    // The width shown is the user's own: a computed width always passes.
    writeText(err, offsetWidthMessage);
    writeDecimal(err, dumpSettings.offsetWidth);
    writeText(err, offsetWidthTail);
  }
  endRun(ExitCode::badArguments);
}

void writeOptionMessage(const OptionMessage& message, int argc,
                        const char* const* argv) {
  writeText(err, message.text);
  if (message.letter) {
    writeChar(err, message.letter);
    writeChar(err, ' ');
  }
  writeText(err, message.value);
  for (int i = message.listFrom; message.listFrom > 0 && i < argc; ++i) {
    writeText(err, argv[i]);
    writeChar(err, ' ');
  }
  writeText(err, message.tail);
}

// Carries out what the options decided; returns only when there is a file to
// dump. The first -o is opened before anything that follows it takes effect.
void applyOptions(int argc, const char* const* argv) {
  OptionOutcome outcome = decideOptions(argc, argv, dumpSettings);
  if (const char* path = outcome.outputPath) {
    // Creating the output file would empty the very file that is to be
    // dumped, so that case is refused before anything is touched.
    if (outcome.pathAfterOutput &&
        platform::sameFile(path, outcome.pathAfterOutput))
      endWith(outfileIsInputMessage, path, outfileIsInputTail,
              ExitCode::outputError);
    if (!redirectOut(path))
      endWith(creatingOutfileMessage, path, "\n", ExitCode::outputError);
  }
  switch (outcome.action) {
    case OptionAction::dump:
      return;
    case OptionAction::help:
      printHelp(outcome.helpPrefix);
      endRun(ExitCode::ok);
    case OptionAction::version:
      printVersion();
      endRun(ExitCode::ok);
    case OptionAction::fail:
      writeOptionMessage(outcome.message, argc, argv);
      endRun(outcome.exitCode);
  }
}

}  // namespace

void run(int argc, const char* const* argv) {
  if (!hasNoLogoOption(argc, argv)) printBanner();
  if (argc <= 1) {
    printShortUsage();
    endRun(ExitCode::usage);
  }
  applyOptions(argc, argv);

  if (!openInput(inputFile, dumpSettings.inputPath))
    endWithPath(openingFileMessage, ExitCode::inputError);

  PlanStatus planned = planRange(dumpSettings, inputFile, dumpPlan);
  if (planned != PlanStatus::ok) endWithPlanError(planned);

  switch (dumpRange(dumpSettings, inputFile, dumpPlan)) {
    case DumpStatus::ok:
    case DumpStatus::outputGone:
      // A reader that went away ends the run as a success: it saw what it
      // wanted.
      break;
    case DumpStatus::shortRead:
      endWithPath(readingFileMessage, ExitCode::inputError);
    case DumpStatus::outputFailed:
      // endRun reports the lost output.
      endRun(ExitCode::outputError);
  }
  closeInput(inputFile);
  endRun(ExitCode::ok);
}

}  // namespace tavlorn
