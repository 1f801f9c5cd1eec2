#include "patch/patch_report.h"

#include "io/channels.h"
#include "patch/patch_program.h"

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

void finishReport(const PatchReport& report) {
  if (report.hidden == 0) return;
  writeMessageStart(patchProgram);
  writeDecimal(err, report.hidden);
  writeText(err, report.hidden == 1 ? " more problem not shown\n"
                                    : " more problems not shown\n");
}

char* numberText(char* text, std::uint64_t value, bool hex) {
  char digits[24];
  std::size_t n = 0;
  unsigned base = hex ? 16 : 10;
  do {
    digits[n++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  char* p = text;
  if (hex) {
    *p++ = '0';
    *p++ = 'x';
  }
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
  return text;
}

}  // namespace tavlorn
