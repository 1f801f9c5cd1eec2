// Reads one dump line back into its offset and bytes: the way back from what
// formatDumpLine lays out.
//
//   <hex offset>h: <hex pair and blank per byte><alignment blanks><characters>
//
// A line is read two ways, since a short line can fit both: without the
// character column (a -nc dump) and with it. Which reading counts is for the
// caller to settle over the whole dump. The line comes without its line end
// (LF or CR LF), and may have lost its trailing blanks to an editor: they are
// restored where the line's shape needs them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/settings.h"

namespace tavlorn {

enum class LineProblem {
  none,
  notADumpLine,        // no hexadecimal offset at the start
  offsetTooLarge,      // more than 16 significant digits
  noSeparator,         // the offset is not followed by "h: "
  banner,              // the start-up banner: the dump was made without -nl
  notAHexPair,         // something that is not a pair where a pair belongs
  cutShort,            // the line ends inside a pair or its character column
  badAlignment,        // blanks between the columns that do not come in threes
  tooManyBytes,        // more than the widest line's 100 bytes
  textMismatch,        // the character column does not show the pairs
  replacementDiffers,  // control bytes shown by another character than before
  ambiguous,           // two readings with the character column disagree
  strayReturn,         // a carriage return inside the line
};

// One way of reading a line.
struct LineReading {
  bool valid = false;
  std::size_t count = 0;  // bytes on the line
  // The character shown for control bytes, when the line has one; the
  // reading without the character column has none.
  bool hasReplacement = false;
  char replacement = '\0';
  // Why the reading failed, and the column (from 1) where it shows.
  LineProblem problem = LineProblem::none;
  std::size_t column = 0;
};

struct ParsedLine {
  std::uint64_t offset = 0;
  // The pairs as read; both readings take their bytes from the front of it.
  unsigned char bytes[maxLineWidth];
  std::size_t pairs = 0;
  LineReading hexOnly;   // the line as written with -nc
  LineReading withText;  // the line with its character column
  // Set when the line cannot be a dump line at all (no offset, no "h: ",
  // the banner); both readings are then invalid with this problem.
  LineProblem problem = LineProblem::none;
  std::size_t column = 0;
};

// Reads a line of `length` characters. With checkText false the character
// column is taken by its length alone, whatever it shows. `replacement`
// points at the replacement character the dump has shown so far, or is null
// when none has been seen: a line that shows control bytes otherwise fails
// with replacementDiffers.
void parseDumpLine(const char* text, std::size_t length, bool checkText,
                   const char* replacement, ParsedLine& line);

// Reads a line's pairs alone, whatever its character column shows: the
// column is counted in UTF-8 characters (of one to four bytes), as an
// editor that re-encoded the dump left it, and not compared with the pairs.
// The reading is line.withText.
void parsePairsAlone(const char* text, std::size_t length, ParsedLine& line);

// Whether the text holds a UTF-8 character of more than one byte.
bool hasWideCharacters(const char* text, std::size_t length);

// A short text for a problem, for messages ("not a hex pair").
const char* lineProblemText(LineProblem problem);

}  // namespace tavlorn
