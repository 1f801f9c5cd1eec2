#include "dump/line_parse.h"

#include <cstring>

#include "dump/hex.h"
#include "version.h"

namespace tavlorn {

namespace {

// Where a line's pairs can reach: a character column that happens to look
// like pairs ("41 " shows bytes 34 31 20) adds at most a third of its width.
constexpr std::size_t maxPairs = maxLineWidth + maxLineWidth / 3 + 1;

bool startsWith(const char* text, std::size_t length, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(text, prefix, n) == 0;
}

// The part of a line after "h: ", and where it starts in the line.
struct Rest {
  const char* text;
  std::size_t length;
  std::size_t start;  // index in the line
};

// Reads the offset and the separator; false when the line is no dump line.
bool readHead(const char* text, std::size_t length, ParsedLine& line,
              Rest& rest) {
  std::size_t i = 0;
  while (i < length && text[i] == '0') ++i;
  std::size_t significant = i;
  std::uint64_t value = 0;
  for (; i < length && hexDigitValue(text[i]) >= 0; ++i) {
    if (i - significant == 16) {
      line.problem = LineProblem::offsetTooLarge;
      line.column = significant + 1;
      return false;
    }
    value = (value << 4) | static_cast<std::uint64_t>(hexDigitValue(text[i]));
  }
  if (i == 0) {
    line.problem = LineProblem::notADumpLine;
    line.column = 1;
    return false;
  }
  // "h: ", or "h:" alone when an editor took the blank of an empty line.
  bool separated = i + 1 < length && text[i] == 'h' && text[i + 1] == ':' &&
                   (i + 2 == length || text[i + 2] == ' ');
  if (!separated) {
    line.problem = LineProblem::noSeparator;
    line.column = i + 1;
    return false;
  }
  line.offset = value;
  rest.start = i + 2 == length ? length : i + 3;
  rest.text = text + rest.start;
  rest.length = length - rest.start;
  return true;
}

// Counts the leading pairs of rest into line.bytes; returns the index in rest
// just past the last pair's blank (which may lie one past the end when an
// editor took that blank).
std::size_t readPairs(const Rest& rest, ParsedLine& line) {
  std::size_t pos = 0;
  line.pairs = 0;
  while (pos + 2 <= rest.length && line.pairs < maxPairs) {
    int high = hexDigitValue(rest.text[pos]),
        low = hexDigitValue(rest.text[pos + 1]);
    if (high < 0 || low < 0) break;
    if (pos + 2 < rest.length && rest.text[pos + 2] != ' ') break;
    if (line.pairs < maxLineWidth)
      line.bytes[line.pairs] = static_cast<unsigned char>(high << 4 | low);
    ++line.pairs;
    pos += 3;
  }
  return pos;
}

// What went wrong at index `at` of rest, where a pair or the end was due.
LineProblem problemAt(const Rest& rest, std::size_t at) {
  if (hexDigitValue(rest.text[at]) >= 0 && at + 1 == rest.length)
    return LineProblem::cutShort;
  return LineProblem::notAHexPair;
}

void readHexOnly(const Rest& rest, std::size_t afterPairs, ParsedLine& line) {
  LineReading& r = line.hexOnly;
  if (line.pairs > maxLineWidth) {
    r.problem = LineProblem::tooManyBytes;
    r.column = rest.start + 3 * maxLineWidth + 1;
    return;
  }
  std::size_t from = afterPairs < rest.length ? afterPairs : rest.length;
  for (std::size_t j = from; j < rest.length; ++j) {
    if (rest.text[j] == ' ') continue;
    r.problem = problemAt(rest, j);
    r.column = rest.start + j + 1;
    return;
  }
  if ((rest.length - from) % 3 != 0) {
    r.problem = LineProblem::badAlignment;
    r.column = rest.start + from + 1;
    return;
  }
  r.valid = true;
  r.count = line.pairs;
}

// Checks that `shown` is how the dump shows `byte`: the byte itself from 0x20
// up, the replacement below. The first control byte settles the replacement
// when none is known yet.
bool shows(unsigned char byte, char shown, LineReading& r) {
  if (byte >= 0x20) return static_cast<unsigned char>(shown) == byte;
  if (!r.hasReplacement) {
    r.hasReplacement = true;
    r.replacement = shown;
    return true;
  }
  return r.replacement == shown;
}

// The character column that would follow n bytes, and whether it fits them.
struct ColumnFit {
  bool shape = false;  // its length fits n bytes (some alignment)
  bool shows = false;  // and it shows them (at some alignment)
  LineReading reading;
  // Seen at the largest alignment, for the message when nothing fits.
  std::size_t from = 0;     // index in rest of the column with no alignment
  std::size_t length = 0;   // characters from there to the end
  std::size_t aligned = 0;  // alignment blanks of the largest alignment
};

// How many characters the bytes are as UTF-8: those that do not continue
// one.
std::size_t characters(const char* text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  return count;
}

// Tries n bytes and the character column after them at each alignment. A
// column shorter than n is one an editor took trailing blanks from, so it
// never fits a line that still ends with a blank. byCharacters counts the
// column in UTF-8 characters rather than bytes.
void fitColumn(const Rest& rest, std::size_t n, const char* known,
               const ParsedLine& line, bool byCharacters, ColumnFit& fit) {
  fit.shape = fit.shows = false;
  fit.from = 3 * n < rest.length ? 3 * n : rest.length;
  fit.length = rest.length - fit.from;
  const char* t = rest.text + fit.from;
  bool endsBlank = rest.length > 0 && rest.text[rest.length - 1] == ' ';
  std::size_t blanks = 0;
  while (blanks < fit.length && t[blanks] == ' ') ++blanks;
  fit.aligned = blanks - blanks % 3;
  for (std::size_t p = 0; p <= blanks; p += 3) {
    std::size_t shown =
        byCharacters ? characters(t + p, fit.length - p) : fit.length - p;
    if (shown > n || (shown < n && endsBlank)) continue;
    LineReading attempt;
    if (known) {
      attempt.hasReplacement = true;
      attempt.replacement = *known;
    }
    std::size_t i = 0;
    while (i < n && shows(line.bytes[i], i < shown ? t[p + i] : ' ', attempt))
      ++i;
    if (i == n) {
      fit.shape = fit.shows = true;
      fit.reading = attempt;
      return;
    }
    if (!fit.shape) {
      fit.shape = true;
      fit.reading = attempt;
    }
  }
}

// Why no character column fits the widest reading, n bytes, told from its
// largest alignment.
void explainNoFit(const Rest& rest, const ColumnFit& fit, std::size_t n,
                  const char* known, const ParsedLine& line, LineReading& r) {
  r.column = rest.start + fit.from + 1;
  if (line.pairs > maxLineWidth) {
    r.problem = LineProblem::tooManyBytes;
    return;
  }
  std::size_t shown = fit.length - fit.aligned;
  std::size_t at = fit.from + fit.aligned;  // the column's first character
  if (fit.length == 1 && hexDigitValue(rest.text[fit.from]) >= 0) {
    // Half a pair at the end of the line.
    r.problem = LineProblem::cutShort;
    return;
  }
  if (shown > n) {
    // More than one character per byte: something that should have been a
    // pair is not one.
    r.problem = problemAt(rest, at);
    r.column = rest.start + at + 1;
    return;
  }
  LineReading check;
  if (known) {
    check.hasReplacement = true;
    check.replacement = *known;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= shown) {
      // What is there matches, but the line stops early.
      r.problem = LineProblem::cutShort;
      r.column = rest.start + rest.length + 1;
      return;
    }
    if (!shows(line.bytes[i], rest.text[at + i], check)) {
      bool control = line.bytes[i] < 0x20;
      r.problem = control && known ? LineProblem::replacementDiffers
                                   : LineProblem::textMismatch;
      r.column = rest.start + at + i + 1;
      return;
    }
  }
  r.problem = LineProblem::badAlignment;
}

// Reads the line with its character column. The column settles how many of
// the pairs are bytes: a column that starts like pairs ("41 ") could be read
// as more of them. Where two counts fit the line's shape, the one whose
// column shows its bytes is the reading, also when the characters are not
// checked (an edited line whose column still shows the old bytes cannot
// tell, and is ambiguous); two that both show their bytes are ambiguous.
void readWithText(const Rest& rest, bool checkText, const char* known,
                  bool byCharacters, ParsedLine& line) {
  LineReading& r = line.withText;
  std::size_t most = line.pairs < maxLineWidth ? line.pairs : maxLineWidth;
  // Below the last pair, the column starts with a pair's digit, so no
  // alignment comes first and the column holds the rest of the line: n bytes
  // need at least a quarter of it (a seventh, where a character may take
  // four bytes).
  std::size_t least =
      byCharacters ? (rest.length + 6) / 7 : (rest.length + 3) / 4;
  std::size_t shapes = 0, showing = 0;
  std::size_t shapeCount = 0, showCount = 0;
  LineReading shapeReading, showReading;
  ColumnFit fit;
  for (std::size_t n = most + 1; n-- > 0;) {
    if (n < most && n < least) break;
    fitColumn(rest, n, known, line, byCharacters, fit);
    if (fit.shape && shapes++ == 0) {
      shapeCount = n;
      shapeReading = fit.reading;
    }
    if (fit.shows && showing++ == 0) {
      showCount = n;
      showReading = fit.reading;
    }
  }
  bool ambiguous = checkText ? showing > 1 : shapes > 1 && showing != 1;
  if (ambiguous) {
    // Two character columns fit the line: never guess which.
    r = LineReading();
    r.problem = LineProblem::ambiguous;
    r.column = rest.start + 1;
    return;
  }
  if (checkText ? showing == 1 : shapes > 0) {
    bool byText = checkText || shapes > 1;
    r = byText ? showReading : shapeReading;
    r.valid = true;
    r.count = byText ? showCount : shapeCount;
    r.hasReplacement = checkText && r.hasReplacement;
    return;
  }
  // Nothing fits: told from the widest reading, fitted again.
  fitColumn(rest, most, known, line, byCharacters, fit);
  explainNoFit(rest, fit, most, known, line, r);
}

}  // namespace

namespace {

void parseLine(const char* text, std::size_t length, bool checkText,
               const char* replacement, bool byCharacters, ParsedLine& line) {
  // Everything but the bytes, which the pairs overwrite as far as they go.
  line.offset = 0;
  line.pairs = 0;
  line.hexOnly = LineReading();
  line.withText = LineReading();
  line.problem = LineProblem::none;
  line.column = 0;
  if (startsWith(text, length, TAVLORN_PRODUCT_NAME " Version ") ||
      startsWith(text, length, "Copyright (c) ")) {
    line.problem = LineProblem::banner;
    line.column = 1;
  }
  Rest rest;
  if (line.problem != LineProblem::none ||
      !readHead(text, length, line, rest)) {
    line.hexOnly.problem = line.withText.problem = line.problem;
    line.hexOnly.column = line.withText.column = line.column;
    return;
  }
  std::size_t afterPairs = readPairs(rest, line);
  readHexOnly(rest, afterPairs, line);
  readWithText(rest, checkText, replacement, byCharacters, line);
  // A line that reads neither way because of a carriage return of its own
  // (a line end written as CR CR LF) is told so, where the CR stands.
  if (!line.hexOnly.valid && !line.withText.valid) {
    const void* cr = std::memchr(text, '\r', length);
    if (cr) {
      std::size_t column =
          static_cast<std::size_t>(static_cast<const char*>(cr) - text) + 1;
      line.hexOnly.problem = line.withText.problem = LineProblem::strayReturn;
      line.hexOnly.column = line.withText.column = column;
    }
  }
}

}  // namespace

void parseDumpLine(const char* text, std::size_t length, bool checkText,
                   const char* replacement, ParsedLine& line) {
  parseLine(text, length, checkText, replacement, false, line);
}

void parsePairsAlone(const char* text, std::size_t length, ParsedLine& line) {
  parseLine(text, length, false, nullptr, true, line);
}

bool hasWideCharacters(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0xC2 &&
        static_cast<unsigned char>(text[i]) <= 0xF4 && i + 1 < length &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
      return true;
  return false;
}

const char* lineProblemText(LineProblem problem) {
  switch (problem) {
    case LineProblem::none:
      return "no problem";
    case LineProblem::notADumpLine:
      return "not a dump line";
    case LineProblem::offsetTooLarge:
      return "offset past 2^64 - 1";
    case LineProblem::noSeparator:
      return "no \"h: \" after the offset";
    case LineProblem::banner:
      return "the start-up banner (dump with -nl)";
    case LineProblem::notAHexPair:
      return "not a hex pair";
    case LineProblem::cutShort:
      return "line cut short";
    case LineProblem::badAlignment:
      return "alignment blanks that do not come in threes";
    case LineProblem::tooManyBytes:
      return "more than 100 bytes on a line";
    case LineProblem::textMismatch:
      return "the character column does not match the pairs";
    case LineProblem::replacementDiffers:
      return "control bytes shown by another character than before";
    case LineProblem::ambiguous:
      return "the character column can be read two ways";
    case LineProblem::strayReturn:
      return "a carriage return (CR) inside the line";
  }
  return "unknown problem";
}

}  // namespace tavlorn
