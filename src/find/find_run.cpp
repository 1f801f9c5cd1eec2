#include "find/find_run.h"

#include <cstdlib>

#include "find/find_program.h"
#include "find/find_scan.h"
#include "io/channels.h"
#include "platform/platform.h"
#include "program/quoted_name.h"

namespace tavlorn {

namespace {

void writePatternStart(Channel& to, const PatternSource& source) {
  writeMessageStart(to, findProgram);
  writeText(to, source.isText ? "text '" : "pattern '");
  writeText(to, source.text);
  writeText(to, "': ");
}

// Reads every pattern; false, with a message, for the first that is wrong.
bool readPatterns(const FindOptions& options, PatternSet& set, Channel& to) {
  set.count = options.patternCount;
  for (std::size_t k = 0; k < set.count; ++k) {
    const PatternSource& source = options.patterns[k];
    Pattern& pattern = set.patterns[k];
    PatternProblem problem =
        source.isText
            ? makeTextPattern(source.text, options.ignoreCase, pattern)
            : readHexPattern(source.text, pattern);
    set.lengths[k] = pattern.length;
    if (problem.status == PatternStatus::ok) continue;
    writePatternStart(to, source);
    switch (problem.status) {
      case PatternStatus::badCharacter:
        writeText(to, "column ");
        writeDecimal(to, problem.column);
        writeText(to, ": not a hexadecimal digit, ? or blank\n");
        break;
      case PatternStatus::loneDigit:
        writeText(to, "column ");
        writeDecimal(to, problem.column);
        writeText(to, ": a byte needs two digits\n");
        break;
      case PatternStatus::empty:
        writeText(to, "empty: it would match anywhere\n");
        break;
      case PatternStatus::allWildcards:
        writeText(to, "nothing but wildcards: it would match anywhere\n");
        break;
      case PatternStatus::tooLong:
        writeText(to, "longer than 4096 bytes\n");
        break;
      case PatternStatus::ok:
        break;
    }
    return false;
  }
  return true;
}

void writeFileProblem(Channel& to, const char* name, int error) {
  writeMessageStart(to, findProgram);
  writeFileName(to, name);
  writeText(to, ": ");
  // No reason from the system: a folder (Windows says nothing more).
  writeText(to, error == 0 ? "is a folder" : platform::errorText(error));
  writeChar(to, '\n');
}

struct OpenFile {
  platform::Handle handle = platform::noHandle;
  std::uint64_t size = 0;
  bool sizeKnown = false;
  bool isInput = false;  // standard input: not closed here
};

// Opens FILE, or takes standard input for "-"; false, with the system's
// reason in error, when it cannot be read.
bool openFile(const char* name, OpenFile& file, int& error) {
  file.isInput = name[0] == '-' && name[1] == '\0';
  if (file.isInput) {
    file.handle = platform::standardInput();
    if (file.handle == platform::noHandle) {
      error = platform::lastError();
      return false;
    }
  } else if (!platform::openForStreaming(name, &file.handle)) {
    error = platform::lastError();
    return false;
  }
  // A size of 0 is no size: files of /proc and /sys say so and hold bytes.
  file.sizeKnown = platform::sizeOf(file.handle, &file.size) && file.size > 0;
  if (file.sizeKnown && file.isInput) {
    // Standard input counts from where it stands.
    std::int64_t at =
        platform::seekFile(file.handle, 0, platform::SeekFrom::current);
    std::uint64_t here = at > 0 ? static_cast<std::uint64_t>(at) : 0;
    file.size = file.size > here ? file.size - here : 0;
  }
  return true;
}

}  // namespace

FindExit runFind(FindRun& run, const FindOptions& options, Channel& output,
                 Channel& messages) {
  PatternSet& set = run.set;
  FindScan& scan = run.scan;
  if (!readPatterns(options, set, messages)) return FindExit::trouble;
  startProgress(run.progress, options.progress, findProgram.name, messages,
                output);
  scan.progress = &run.progress;
  bool color = options.output == FindOutput::lines && wantColor(options.color);

  char standardInput[] = "-";
  char* const standardInputName[] = {standardInput};
  char* const* names =
      options.fileCount > 0 ? options.files : standardInputName;
  int count = options.fileCount > 0 ? options.fileCount : 1;
  bool found = false, trouble = false;
  for (int i = 0; i < count; ++i) {
    const char* name = names[i];
    OpenFile file;
    int error = 0;
    if (!openFile(name, file, error)) {
      writeFileProblem(messages, name, error);
      trouble = true;
      continue;
    }
    ScanResult result = scanFile(scan, set, options, color, file.handle,
                                 file.size, file.sizeKnown, name, output);
    endProgress(&run.progress);
    if (!file.isInput) platform::closeFile(file.handle);
    if (result.hits > 0) found = true;
    if (options.output == FindOutput::quiet && found) return FindExit::found;
    if (result.readFailed) {
      writeFileProblem(messages, name, result.error);
      trouble = true;
    }
    if (options.output == FindOutput::count)
      printCount(output, name, options.fileCount > 1, result.hits);
    if (writeFailed(output)) return FindExit::trouble;
    // A reader that went away wants no more: stop, quietly.
    if (readerGone(output)) break;
  }
  flushChannel(output);
  if (writeFailed(output)) return FindExit::trouble;
  if (trouble) return FindExit::trouble;
  return found ? FindExit::found : FindExit::notFound;
}

}  // namespace tavlorn
