#include "program/find_pattern.h"

#include <cstring>

#include "dump/hex.h"

namespace tavlorn {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A digit of a pair: its value and mask as the high or low nibble; false
// for a character that is neither a hexadecimal digit nor '?'.
bool readNibble(char c, unsigned shift, unsigned& value, unsigned& mask) {
  if (c == '?') return true;
  int digit = hexDigitValue(c);
  if (digit < 0) return false;
  value |= static_cast<unsigned>(digit) << shift;
  mask |= 0xFu << shift;
  return true;
}

PatternProblem problem(PatternStatus status, std::size_t column) {
  PatternProblem p;
  p.status = status;
  p.column = column;
  return p;
}

// Done once a pattern is read: refuses one that fixes nothing.
PatternProblem finish(Pattern& pattern) {
  if (pattern.length == 0) return problem(PatternStatus::empty, 0);
  bool fixesSomething = false;
  pattern.literal = true;
  for (std::size_t i = 0; i < pattern.length; ++i) {
    if (pattern.mask[i] != 0) fixesSomething = true;
    if (pattern.mask[i] != 0xFF) pattern.literal = false;
  }
  if (!fixesSomething) return problem(PatternStatus::allWildcards, 0);
  return PatternProblem{};
}

}  // namespace

PatternProblem readHexPattern(const char* text, Pattern& pattern) {
  pattern.length = 0;
  std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < n;) {
    if (isBlank(text[i])) {
      ++i;
      continue;
    }
    unsigned value = 0, mask = 0;
    if (!readNibble(text[i], 4, value, mask))
      return problem(PatternStatus::badCharacter, i + 1);
    if (i + 1 >= n || isBlank(text[i + 1]))
      return problem(PatternStatus::loneDigit, i + 1);
    if (!readNibble(text[i + 1], 0, value, mask))
      return problem(PatternStatus::badCharacter, i + 2);
    if (pattern.length == maxPatternBytes)
      return problem(PatternStatus::tooLong, i + 1);
    pattern.value[pattern.length] = static_cast<unsigned char>(value);
    pattern.mask[pattern.length] = static_cast<unsigned char>(mask);
    ++pattern.length;
    i += 2;
  }
  return finish(pattern);
}

PatternProblem makeTextPattern(const char* text, bool ignoreCase,
                               Pattern& pattern) {
  std::size_t n = std::strlen(text);
  if (n > maxPatternBytes) return problem(PatternStatus::tooLong, 0);
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char lower = c | 0x20;
    // Case goes in one bit for letters only: with it masked out, 'A' and
    // 'a' are the same and no other byte is.
    bool letter = ignoreCase && lower >= 'a' && lower <= 'z';
    pattern.mask[i] = letter ? 0xDF : 0xFF;
    pattern.value[i] = static_cast<unsigned char>(c & pattern.mask[i]);
  }
  pattern.length = n;
  return finish(pattern);
}

bool matchesAt(const Pattern& pattern, const unsigned char* data) {
  if (pattern.literal)
    return std::memcmp(data, pattern.value, pattern.length) == 0;
  for (std::size_t i = 0; i < pattern.length; ++i)
    if ((data[i] & pattern.mask[i]) != pattern.value[i]) return false;
  return true;
}

}  // namespace tavlorn
