#include "patch/patch_report.h"

#include <string>

#include "dump/hex.h"
#include "io/channels.h"
#include "io/number_text.h"
#include "patch/patch_program.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

bool takeTurn(PatchReport& report) {
  if (report.shown == maxShownProblems) {
    ++report.hidden;
    return false;
  }
  ++report.shown;
  writeMessageStart(patchProgram);
  return true;
}

}  // namespace

void reportLine(PatchReport& report, std::uint64_t line, std::size_t column,
                const char* text, const char* detail) {
  if (!takeTurn(report)) return;
  writeText(err, report.dumpName);
  writeChar(err, ':');
  writeDecimal(err, line);
  if (column > 0) {
    writeChar(err, ':');
    writeDecimal(err, column);
  }
  writeText(err, ": ");
  writeText(err, text);
  if (detail) {
    writeChar(err, ' ');
    writeText(err, detail);
  }
  writeChar(err, '\n');
}

void reportFile(PatchReport& report, const char* name, const char* text) {
  if (!takeTurn(report)) return;
  writeText(err, name);
  writeText(err, ": ");
  writeText(err, text);
  writeChar(err, '\n');
}

std::string pairsText(const unsigned char* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += hexDigitChars[bytes[i] >> 4];
    text += hexDigitChars[bytes[i] & 15];
  }
  return text;
}

void reportText(PatchReport& report, const char* text) {
  if (!takeTurn(report)) return;
  writeText(err, text);
  writeChar(err, '\n');
}

namespace {

void reportWithCause(PatchReport& report, const char* file, std::string text,
                     int error) {
  if (error) text += std::string(": ") + platform::errorText(error);
  reportFile(report, file, text.c_str());
}

}  // namespace

void reportWriteFailure(PatchReport& report, const char* file,
                        std::uint64_t reached, std::uint64_t lines, int error) {
  char at[numberTextSize], count[numberTextSize];
  numberText(at, reached, true);
  numberText(count, lines, false);
  reportWithCause(report, file,
                  std::string("writing failed at offset ") + at + " after " +
                      count + " lines",
                  error);
}

void reportResizeFailure(PatchReport& report, const char* file,
                         std::uint64_t size, int error) {
  char bytes[numberTextSize];
  numberText(bytes, size, false);
  reportWithCause(report, file,
                  std::string("cannot be resized to ") + bytes + " bytes",
                  error);
}

void reportWithError(PatchReport& report, const char* name, const char* text,
                     int error) {
  reportWithCause(report, name, text, error);
}

void reportCreateFailure(PatchReport& report, const char* file, int error) {
  reportWithCause(report, file, "cannot be created", error);
}

void reportFlushFailure(PatchReport& report, const char* file) {
  reportFile(report, file,
             "flushing to the disk failed; the data may not be all there");
}

void countHidden(PatchReport& report, std::uint64_t n) { report.hidden += n; }

void finishReport(const PatchReport& report) {
  if (report.hidden == 0) return;
  writeMessageStart(patchProgram);
  writeDecimal(err, report.hidden);
  writeText(err, report.hidden == 1 ? " more problem not shown\n"
                                    : " more problems not shown\n");
}

void listRange(std::uint64_t start, std::uint64_t end) {
  char a[numberTextSize], b[numberTextSize], n[numberTextSize];
  writeText(out, "write ");
  writeText(out, numberText(a, start, true));
  writeText(out, " to ");
  writeText(out, numberText(b, end, true));
  writeText(out, " (");
  writeText(out, numberText(n, end - start, false));
  writeText(out, " bytes)\n");
}

void listSummary(std::uint64_t count, const char* what, std::uint64_t bytes,
                 const char* file, bool exists, std::uint64_t sizeAfter) {
  char n[numberTextSize], b[numberTextSize], size[numberTextSize];
  writeText(out, numberText(n, count, false));
  writeChar(out, ' ');
  writeText(out, what);
  writeText(out, ", ");
  writeText(out, numberText(b, bytes, false));
  writeText(out, " bytes into ");
  writeText(out, file);
  writeText(out, exists ? "" : " (a new file)");
  writeText(out, ", ");
  writeText(out, numberText(size, sizeAfter, false));
  writeText(out, " bytes long after\n");
  flushChannel(out);
}

}  // namespace tavlorn
