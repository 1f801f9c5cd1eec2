// The messages of tavlorn-patch, on standard error:
//
//   tavlorn-patch: DUMP:LINE:COLUMN: what is wrong
//   tavlorn-patch: FILE: what is wrong
//
// At most the first 20 are shown; then one line counts the rest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlorn {

struct PatchReport {
  const char* dumpName = "-";
  unsigned shown = 0;
  unsigned hidden = 0;
};

constexpr unsigned maxShownProblems = 20;

// A problem at a line of the dump; column 0 leaves the column out. `detail`
// may be null; it follows the text after a blank.
void reportLine(PatchReport& report, std::uint64_t line, std::size_t column,
                const char* text, const char* detail);

// A problem that belongs to no line.
void reportFile(PatchReport& report, const char* name, const char* text);

// Writes the count of problems not shown, if any.
void finishReport(const PatchReport& report);

// Writes an unsigned number into text as decimal or, with hex, as 0x and
// upper-case digits; returns text.
char* numberText(char* text, std::uint64_t value, bool hex);

}  // namespace tavlorn
