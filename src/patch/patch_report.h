// The messages of tavlorn-patch, on the report's channel (the run's
// messages), and what --dry-run says it would write, on the channel the
// listing is given (the run's output). Messages:
//
//   tavlorn-patch: DUMP:LINE:COLUMN: what is wrong
//   tavlorn-patch: FILE: what is wrong
//
// At most the first 20 are shown; then one line counts the rest. The check
// reports each problem it finds and the run each thing it tidied up as it
// goes; a step that fails returns a Status (made by the functions below
// where its text is the same everywhere), and the run reports that once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/channels.h"
#include "io/status.h"

namespace tavlorn {

struct PatchReport {
  Channel* to = nullptr;  // where the messages go
  const char* dumpName = "-";
  unsigned shown = 0;
  std::uint64_t hidden = 0;
};

constexpr unsigned maxShownProblems = 20;

// A problem at a line of the dump; column 0 leaves the column out. `detail`
// may be null; it follows the text after a blank.
void reportLine(PatchReport& report, std::uint64_t line, std::size_t column,
                const char* text, const char* detail);

// What the run says of a line that is no problem, not counted as one:
// "tavlorn-patch: DUMP:LINE: text".
void reportNote(PatchReport& report, std::uint64_t line, const char* text);

// A problem that belongs to no line.
void reportFile(PatchReport& report, const char* name, const char* text);

// Bytes as a dump writes its pairs, a blank between two.
std::string pairsText(const unsigned char* bytes, std::size_t count);

// A problem said whole, its names in it.
void reportText(PatchReport& report, const char* text);

// A step's fault, its lines counted as problems.
void reportStatus(PatchReport& report, const Status& status);

// A fault whose text is made of parts.
Status failure(Fault fault, const char* name, const std::string& text,
               int error = 0);

// "TEXT: CAUSE", or TEXT alone for error 0.
std::string withCause(std::string text, int error);

// "writing failed at offset X after N lines: CAUSE": the file's new bytes
// stop at `reached`, and it holds `lines` of the dump's lines whole; `error`
// is the system's reason (0 for none known).
Status writeFailure(const char* file, std::uint64_t reached,
                    std::uint64_t lines, int error);

// "cannot be resized to N bytes: CAUSE".
Status resizeFailure(const char* file, std::uint64_t size, int error);

// "cannot be created: CAUSE", for a new FILE that is not there after all.
Status createFailure(const char* file, int error);

// The bytes went out but may not have reached the disk.
Status flushFailure(const char* file);

// "DUMP: cannot be checked: no room for a scratch file: CAUSE", for the
// scratch files the check keeps what it learns in.
Status scratchFailure(int error);

// What a step says when a signal stopped it: nothing, the run says it.
Status interruptedStatus();

// Counts n problems as found but not shown.
void countHidden(PatchReport& report, std::uint64_t n);

// Writes the count of problems not shown, if any, once.
void finishReport(PatchReport& report);

// The listing of --dry-run:
//
//   write 0xSTART to 0xEND (N bytes)                  one line per range
//   N lines, N bytes into FILE[ (a new file)], N bytes long after
//
// (a diff of hunks counts "N hunks" instead of lines).
void listRange(Channel& to, std::uint64_t start, std::uint64_t end);
void listSummary(Channel& to, std::uint64_t count, const char* what,
                 std::uint64_t bytes, const char* file, bool exists,
                 std::uint64_t sizeAfter);

}  // namespace tavlorn
