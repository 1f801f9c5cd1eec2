// Fuzzes the option parser's decisions on arbitrary argument lists: the input
// is split on NUL bytes into arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavlorn/banner.h"
#include "tavlorn/options.h"

using namespace tavlorn;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Starting with one empty word keeps back() valid and makes argc at least 2; two NULs in a row
  // give an empty argument.
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      words.emplace_back();
    else
      words.back() += static_cast<char>(data[i]);
  }
  std::vector<const char*> argv = {"tavlorn"};
  // argv points into the strings of words, so words must not change from here on.
  for (const std::string& w : words) argv.push_back(w.c_str());
  int argc = static_cast<int>(argv.size());

  // The answer is dropped: this call only has to survive any arguments.
  hasNoLogoOption(argc, argv.data());
  DumpSettings settings;
  OptionOutcome outcome = decideOptions(argc, argv.data(), settings);

  // Holds for every outcome, failures included, so it comes before the switch.
  check(settings.lineWidth >= 1 && settings.lineWidth <= 100);
  int code = static_cast<int>(outcome.exitCode);
  check(code >= 0 && code <= 5);
  switch (outcome.action) {
    case OptionAction::dump:
      check(code == 0);
      check(settings.inputPath == argv.back());
      break;
    case OptionAction::help:
      check(code == 0);
      check(outcome.helpPrefix == '-' || outcome.helpPrefix == '/');
      break;
    case OptionAction::version:
      check(code == 0);
      break;
    case OptionAction::fail:
      // Codes 1 and 4 pass the range check above, but no action accepts them.
      check(code == 2 || code == 3 || code == 5);
      check(std::strncmp(outcome.message.text, "Error", 5) == 0);
      check(outcome.message.listFrom >= 0 && outcome.message.listFrom < argc);
      break;
  }
  // An argument from the input is never longer than the input, so a longer path did not come from
  // there; strlen also reads the path through to its NUL.
  if (outcome.outputPath) check(std::strlen(outcome.outputPath) <= size);
  if (outcome.pathAfterOutput)
    check(std::strlen(outcome.pathAfterOutput) <= size);
  return 0;
}
