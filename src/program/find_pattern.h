// A byte pattern as tavlorn-find searches for it: for every position a value
// and a mask, where a byte matches when (byte & mask) == value. A mask of
// 0xFF is a fixed byte, 0x00 any byte, 0xF0 or 0x0F a fixed nibble.
//
// Patterns come from hexadecimal text ("4D 5A", "4d5a", "?? 4? ?A") or from
// a literal string, optionally ASCII case-insensitive. A pattern that fixes
// no bit at all (empty, all wildcards) is refused: it would match anywhere.
#pragma once

#include <cstddef>

namespace tavlorn {

// Longest pattern, in bytes; the search keeps one pattern's length of bytes
// between read blocks.
constexpr std::size_t maxPatternBytes = 4096;

struct Pattern {
  unsigned char value[maxPatternBytes];  // already masked
  unsigned char mask[maxPatternBytes];
  std::size_t length = 0;
  bool literal = false;  // every mask is 0xFF: a plain byte string
};

enum class PatternStatus {
  ok,
  badCharacter,  // not a hexadecimal digit, '?' or a blank
  loneDigit,     // an odd digit: a byte needs two
  empty,
  allWildcards,
  tooLong,
};

struct PatternProblem {
  PatternStatus status = PatternStatus::ok;
  std::size_t column = 0;  // from 1, for badCharacter and loneDigit
};

// Reads hexadecimal text: pairs of digits, '?' for a digit that may be
// anything, blanks (space or tab) between pairs.
PatternProblem readHexPattern(const char* text, Pattern& pattern);

// The bytes of text as they are; with ignoreCase, ASCII letters match
// either case (bytes above 0x7F stay as they are).
PatternProblem makeTextPattern(const char* text, bool ignoreCase,
                               Pattern& pattern);

// True when the pattern matches at data (length bytes there).
bool matchesAt(const Pattern& pattern, const unsigned char* data);

}  // namespace tavlorn
