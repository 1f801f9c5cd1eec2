#include "tavlorn/run.h"

#include "dump/dump_range.h"
#include "dump/dump_stream.h"
#include "dump/range_plan.h"
#include "dump/settings.h"
#include "io/channels.h"
#include "io/input_file.h"
#include "platform/platform.h"
#include "tavlorn/banner.h"
#include "tavlorn/exit_codes.h"
#include "tavlorn/help_texts.h"
#include "tavlorn/messages.h"
#include "tavlorn/options.h"

namespace tavlorn {

namespace {

ExitCode failWith(Channel& messages, const char* text, const char* value,
                  const char* tail, ExitCode code) {
  writeText(messages, text);
  writeText(messages, value);
  writeText(messages, tail);
  return code;
}

ExitCode failWithPath(Channel& messages, const char* text,
                      const DumpSettings& settings, ExitCode code) {
  writeText(messages, text);
  writeText(messages, settings.inputPath);
  writeChar(messages, '\n');
  return code;
}

ExitCode planFailure(Channel& messages, const Status& status,
                     const DumpSettings& settings) {
  if (status.fault == Fault::outOfRange) {
    writeText(messages, startBeyondEndMessage);
  } else {
    // The width shown is the user's own: a computed width always passes.
    writeText(messages, offsetWidthMessage);
    writeDecimal(messages, settings.offsetWidth);
    writeText(messages, offsetWidthTail);
  }
  return ExitCode::badArguments;
}

void writeOptionMessage(Channel& messages, const OptionMessage& message,
                        int argc, const char* const* argv) {
  writeText(messages, message.text);
  if (message.letter) {
    writeChar(messages, message.letter);
    writeChar(messages, ' ');
  }
  writeText(messages, message.value);
  for (int i = message.listFrom; message.listFrom > 0 && i < argc; ++i) {
    writeText(messages, argv[i]);
    writeChar(messages, ' ');
  }
  writeText(messages, message.tail);
}

// Carries out what the options decided into settings; true when there is a
// file to dump, else `code` is how the run ends. The first -o is opened
// before anything that follows it takes effect.
bool applyOptions(TavlornRun& state, int argc, const char* const* argv,
                  DumpSettings& settings, ExitCode& code) {
  Channel& messages = *state.messages;
  OptionOutcome outcome = decideOptions(argc, argv, settings);
  if (const char* path = outcome.outputPath) {
    // Creating the output file would empty the very file that is to be
    // dumped, so that case is refused before anything is touched.
    if (outcome.pathAfterOutput &&
        platform::sameFile(path, outcome.pathAfterOutput)) {
      code = failWith(messages, outfileIsInputMessage, path, outfileIsInputTail,
                      ExitCode::outputError);
      return false;
    }
    if (!redirectChannel(*state.output, state.outputFile, path)) {
      code = failWith(messages, creatingOutfileMessage, path, "\n",
                      ExitCode::outputError);
      return false;
    }
  }
  switch (outcome.action) {
    case OptionAction::dump:
      return true;
    case OptionAction::help:
      printHelp(*state.output, outcome.helpPrefix);
      code = ExitCode::ok;
      return false;
    case OptionAction::version:
      printVersion(*state.output);
      code = ExitCode::ok;
      return false;
    case OptionAction::fail:
      writeOptionMessage(messages, outcome.message, argc, argv);
      code = outcome.exitCode;
      return false;
  }
  return false;
}

}  // namespace

ExitCode run(TavlornRun& state, int argc, const char* const* argv) {
  InputFile& inputFile = state.input;
  closeInput(inputFile);  // a run that was not finished left it open
  Channel& output = *state.output;
  Channel& messages = *state.messages;
  if (!hasNoLogoOption(argc, argv)) printBanner(*state.banner);
  if (argc <= 1) {
    printShortUsage(output);
    return ExitCode::usage;
  }
  DumpSettings settings;
  ExitCode code = ExitCode::ok;
  if (!applyOptions(state, argc, argv, settings, code)) return code;

  if (!openInput(inputFile, settings.inputPath))
    return failWithPath(messages, openingFileMessage, settings,
                        ExitCode::inputError);

  DumpPlan plan;
  // An input that cannot tell its size is read to its end instead.
  std::uint64_t size = 0;
  bool measured = measureInput(inputFile, size);
  Status planned = measured ? planRange(settings, inputFile, plan)
                            : planStream(settings, inputFile, plan);
  if (!ok(planned)) return planFailure(messages, planned, settings);

  Status dumped = measured ? dumpRange(output, settings, inputFile, plan)
                           : dumpStream(output, settings, inputFile, plan);
  // A reader that went away ends the run as a success: it saw what it
  // wanted.
  if (dumped.fault == Fault::cannotRead)
    return failWithPath(messages, readingFileMessage, settings,
                        ExitCode::inputError);
  // endRun reports the lost output.
  if (dumped.fault == Fault::cannotWrite) return ExitCode::outputError;
  closeInput(inputFile);
  return ExitCode::ok;
}

}  // namespace tavlorn
