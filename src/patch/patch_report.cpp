/*
 * Turns problems, step failures and the dry-run listing into text on a channel. The problem
 * reporters pass through takeTurn, which shares one limit among them by way of the report's shown
 * and hidden counts; finishReport later tells how many were held back. The failure makers write
 * nothing themselves: they return a Status, which reaches the channel when it is handed to
 * reportStatus. The report's channel must be set before anything is reported.
 */
#include "patch/patch_report.h"

#include <string>

#include "dump/hex.h"
#include "io/channels.h"
#include "io/number_text.h"
#include "patch/patch_program.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

// With 20 problems shown, the 21st only raises hidden and gives false. On true the start of the
// message is already written, so the caller must finish the line.
bool takeTurn(PatchReport& report) {
  if (report.shown == maxShownProblems) {
    ++report.hidden;
    return false;
  }
  ++report.shown;
  writeMessageStart(*report.to, patchProgram);
  return true;
}

void writeLineStart(PatchReport& report, std::uint64_t line) {
  writeText(*report.to, report.dumpName);
  writeChar(*report.to, ':');
  writeDecimal(*report.to, line);
}

}  // namespace

// Goes round takeTurn, so a note still appears once the limit is reached and uses up none of the
// 20 places.
void reportNote(PatchReport& report, std::uint64_t line, const char* text) {
  writeMessageStart(*report.to, patchProgram);
  writeLineStart(report, line);
  writeText(*report.to, ": ");
  writeText(*report.to, text);
  writeChar(*report.to, '\n');
}

void reportLine(PatchReport& report, std::uint64_t line, std::size_t column,
                const char* text, const char* detail) {
  if (!takeTurn(report)) return;
  writeLineStart(report, line);
  if (column > 0) {
    writeChar(*report.to, ':');
    writeDecimal(*report.to, column);
  }
  writeText(*report.to, ": ");
  writeText(*report.to, text);
  if (detail) {
    writeChar(*report.to, ' ');
    writeText(*report.to, detail);
  }
  writeChar(*report.to, '\n');
}

void reportFile(PatchReport& report, const char* name, const char* text) {
  if (!takeTurn(report)) return;
  writeText(*report.to, name);
  writeText(*report.to, ": ");
  writeText(*report.to, text);
  writeChar(*report.to, '\n');
}

std::string pairsText(const unsigned char* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ' ';
    // The high half comes first: for 0x3f the digits at 3 and then 15 are added.
    text += hexDigitChars[bytes[i] >> 4];
    text += hexDigitChars[bytes[i] & 15];
  }
  return text;
}

void reportText(PatchReport& report, const char* text) {
  if (!takeTurn(report)) return;
  writeText(*report.to, text);
  writeChar(*report.to, '\n');
}

void reportStatus(PatchReport& report, const Status& status) {
  // An interruption is left out here because endWith follows with its own message for it.
  if (ok(status) || status.fault == Fault::interrupted) return;
  // A status without a name, such as scratchFailure's, is put down to the dump.
  const char* name = status.name ? status.name : report.dumpName;
  reportFile(report, name,
             withCause(textOf(status.text), status.error).c_str());
  // The second line takes a turn of its own, so one status can use two places, or have its first
  // line shown and its second only counted.
  if (status.after.chars) reportFile(report, name, status.after.chars);
}

Status failure(Fault fault, const char* name, const std::string& text,
               int error) {
  // c_str() selects the overload for plain characters; passing the string itself would call this
  // function again without end.
  return failure(fault, name, text.c_str(), error);
}

std::string withCause(std::string text, int error) {
  if (!error) return text;
  // An empty text gives the cause alone, with no colon before it.
  if (!text.empty()) text += ": ";
  return text + platform::errorText(error);
}

Status writeFailure(const char* file, std::uint64_t reached,
                    std::uint64_t lines, int error) {
  char at[numberTextSize], count[numberTextSize];
  numberText(at, reached, true);
  numberText(count, lines, false);
  return failure(Fault::cannotWrite, file,
                 std::string("writing failed at offset ") + at + " after " +
                     count + " lines",
                 error);
}

Status resizeFailure(const char* file, std::uint64_t size, int error) {
  char bytes[numberTextSize];
  numberText(bytes, size, false);
  return failure(Fault::cannotWrite, file,
                 std::string("cannot be resized to ") + bytes + " bytes",
                 error);
}

Status createFailure(const char* file, int error) {
  return failure(Fault::cannotWrite, file, "cannot be created", error);
}

Status flushFailure(const char* file) {
  return failure(Fault::cannotWrite, file,
                 "flushing to the disk failed; the data may not be all there");
}

Status scratchFailure(int error) {
  return failure(Fault::cannotWrite, nullptr,
                 "cannot be checked: no room for a scratch file", error);
}

Status interruptedStatus() { return failure(Fault::interrupted, nullptr, ""); }

void countHidden(PatchReport& report, std::uint64_t n) { report.hidden += n; }

void finishReport(PatchReport& report) {
  if (report.hidden == 0) return;
  writeMessageStart(*report.to, patchProgram);
  writeDecimal(*report.to, report.hidden);
  writeText(*report.to, report.hidden == 1 ? " more problem not shown\n"
                                           : " more problems not shown\n");
  // Clearing the count lets patchWith call this after the check and again at the end without
  // repeating the line. The shown count stays, so the limit holds for the whole run.
  report.hidden = 0;
}

// The end is the offset just past the last byte: 0x10 to 0x18 is 8 bytes. It must not be below the
// start, or the unsigned difference wraps round to a huge count.
void listRange(Channel& to, std::uint64_t start, std::uint64_t end) {
  char a[numberTextSize], b[numberTextSize], n[numberTextSize];
  writeText(to, "write ");
  writeText(to, numberText(a, start, true));
  writeText(to, " to ");
  writeText(to, numberText(b, end, true));
  writeText(to, " (");
  writeText(to, numberText(n, end - start, false));
  writeText(to, " bytes)\n");
}

void listSummary(Channel& to, std::uint64_t count, const char* what,
                 std::uint64_t bytes, const char* file, bool exists,
                 std::uint64_t sizeAfter) {
  char n[numberTextSize], b[numberTextSize], size[numberTextSize];
  writeText(to, numberText(n, count, false));
  writeChar(to, ' ');
  writeText(to, what);
  writeText(to, ", ");
  writeText(to, numberText(b, bytes, false));
  writeText(to, " bytes into ");
  writeText(to, file);
  writeText(to, exists ? "" : " (a new file)");
  writeText(to, ", ");
  writeText(to, numberText(size, sizeAfter, false));
  writeText(to, " bytes long after\n");
  // listRange does not flush, so this call, made after the ranges, sends out the whole listing.
  flushChannel(to);
}

}  // namespace tavlorn
