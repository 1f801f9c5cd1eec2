/*
 * Runs the whole search: it reads the patterns into the run's set, then opens, scans and closes
 * each input in turn, and turns the outcome into an exit code. A bad pattern ends the run before
 * an input is opened, while a file that fails is reported and the loop goes on. Hits and counts go
 * to one channel, faults to the other.
 */
#include "find/find_run.h"

#include <cstdlib>

#include "find/find_program.h"
#include "find/find_scan.h"
#include "io/channels.h"
#include "platform/platform.h"
#include "program/quoted_name.h"

namespace tavlorn {

namespace {

// What is wrong with a pattern, after the words that name it.
void addProblem(StatusText& text, const PatternProblem& problem) {
  switch (problem.status) {
    case PatternStatus::badCharacter:
    case PatternStatus::loneDigit:
      appendText(text, "column ");
      appendNumber(text, problem.column);
      appendText(text, problem.status == PatternStatus::loneDigit
                           ? ": a byte needs two digits"
                           : ": not a hexadecimal digit, ? or blank");
      break;
    case PatternStatus::empty:
      appendText(text, "empty: it would match anywhere");
      break;
    case PatternStatus::allWildcards:
      appendText(text, "nothing but wildcards: it would match anywhere");
      break;
    case PatternStatus::tooLong:
      appendText(text, "longer than 4096 bytes");
      break;
    // Adds nothing; readPatterns moves on to the next pattern before it would call with this
    // status.
    case PatternStatus::ok:
      break;
  }
}

// Reads every pattern; not ok for the first that is wrong.
Status readPatterns(const FindOptions& options, PatternSet& set) {
  set.count = options.patternCount;
  for (std::size_t k = 0; k < set.count; ++k) {
    const PatternSource& source = options.patterns[k];
    Pattern& pattern = set.patterns[k];
    PatternProblem problem =
        source.isText
            ? makeTextPattern(source.text, options.ignoreCase, pattern)
            : readHexPattern(source.text, pattern);
    // Kept beside the patterns as a plain array, because the scan, the sink and the printer take
    // the lengths alone, indexed by pattern number.
    set.lengths[k] = pattern.length;
    if (problem.status == PatternStatus::ok) continue;
    Status wrong = failure(Fault::badValue, nullptr,
                           source.isText ? "text '" : "pattern '");
    appendText(wrong.text, source.text);
    appendText(wrong.text, "': ");
    addProblem(wrong.text, problem);
    return wrong;
  }
  return Status{};
}

// "PROG: FILE: TEXT: CAUSE", the name quoted as the lines quote it.
void reportFileFault(Channel& to, const Status& status) {
  writeMessageStart(to, findProgram);
  writeFileName(to, status.name);
  writeText(to, ": ");
  writeCause(to, status);
  writeChar(to, '\n');
}

struct OpenFile {
  platform::Handle handle = platform::noHandle;
  std::uint64_t size = 0;
  bool sizeKnown = false;
  bool isInput = false;  // standard input: not closed here
};

// Opens FILE, or takes standard input for "-"; not ok when it cannot be
// read.
Status openFile(const char* name, OpenFile& file) {
  // Only the exact name - means standard input; a file of that name can be given as ./- instead.
  file.isInput = name[0] == '-' && name[1] == '\0';
  if (file.isInput) {
    file.handle = platform::standardInput();
    if (file.handle == platform::noHandle)
      return readFault(name, platform::lastError());
  } else if (!platform::openForStreaming(name, &file.handle)) {
    return readFault(name, platform::lastError());
  }
  // A size of 0 is no size: files of /proc and /sys say so and hold bytes.
  file.sizeKnown = platform::sizeOf(file.handle, &file.size) && file.size > 0;
  if (file.sizeKnown && file.isInput) {
    // Standard input counts from where it stands.
    std::int64_t at =
        platform::seekFile(file.handle, 0, platform::SeekFrom::current);
    // A failed seek, as on a pipe, gives a negative position and counts as 0.
    std::uint64_t here = at > 0 ? static_cast<std::uint64_t>(at) : 0;
    // Of 1000 bytes with 300 already read, 700 are left. A position at or past the end gives 0
    // with sizeKnown still true, so scanFile returns without reading.
    file.size = file.size > here ? file.size - here : 0;
  }
  return Status{};
}

}  // namespace

FindExit runFind(FindRun& run, const FindOptions& options, Channel& output,
                 Channel& messages) {
  PatternSet& set = run.set;
  FindScan& scan = run.scan;
  Status patterns = readPatterns(options, set);
  if (!ok(patterns)) {
    writeStatus(messages, findProgram.name, patterns);
    return FindExit::trouble;
  }
  startProgress(run.progress, options.progress, findProgram.name, messages,
                output);
  scan.progress = &run.progress;
  // Offsets and counts stay plain whatever the colour option says.
  bool color = options.output == FindOutput::lines && wantColor(options.color);

  // A writable array, since the names are char* and a string literal cannot stand in for one.
  char standardInput[] = "-";
  char* const standardInputName[] = {standardInput};
  char* const* names =
      options.fileCount > 0 ? options.files : standardInputName;
  int count = options.fileCount > 0 ? options.fileCount : 1;
  bool found = false, trouble = false;
  for (int i = 0; i < count; ++i) {
    const char* name = names[i];
    OpenFile file;
    Status opened = openFile(name, file);
    if (!ok(opened)) {
      reportFileFault(messages, opened);
      trouble = true;
      continue;
    }
    ScanResult result = scanFile(scan, set, options, color, file.handle,
                                 file.size, file.sizeKnown, name, output);
    endProgress(&run.progress);
    if (!file.isInput) platform::closeFile(file.handle);
    if (result.hits > 0) found = true;
    // With quiet output a hit outweighs trouble in an earlier file, and the files after this one
    // are not opened.
    if (options.output == FindOutput::quiet && found) return FindExit::found;
    // Hits found before a read failed still count and have been shown, but trouble decides the
    // exit code at the end.
    if (!ok(result.status)) {
      reportFileFault(messages, result.status);
      trouble = true;
    }
    // Written even after a read fault, with the hits up to it; a file that could not be opened
    // gets no count line.
    if (options.output == FindOutput::count)
      printCount(output, name, options.fileCount > 1, result.hits);
    if (writeFailed(output)) return FindExit::trouble;
    // A reader that went away wants no more: stop, quietly.
    if (readerGone(output)) break;
  }
  // Flushed before the last check, because a write error may show only when the buffered bytes go
  // out. Trouble is tested before found, so one unreadable file gives 2 even when others had hits.
  flushChannel(output);
  if (writeFailed(output)) return FindExit::trouble;
  if (trouble) return FindExit::trouble;
  return found ? FindExit::found : FindExit::notFound;
}

}  // namespace tavlorn
