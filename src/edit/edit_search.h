// The search of the edited content for one pattern of tavlorn-find's kind,
// forward or backward from a place. The content is read a block at a time
// (unedited stretches straight from FILE) and each block goes through
// tavlorn-find's own search, so that a search of unedited content runs at
// tavlorn-find's speed; a block keeps the pattern's length of the one
// before it, so that no hit across two blocks is missed.
//
// The pattern is typed at a prompt: hexadecimal as tavlorn-find reads it
// ("4D 5A ?? 00", "4?"), or text in double quotes ("MARK"), whose bytes are
// searched for as they are, ASCII letters in either case when an i follows
// the closing quote ("mark"i).
#pragma once

#include <cstddef>
#include <cstdint>

#include "edit/edit_buffer.h"
#include "program/find_pattern.h"
#include "program/pattern_search.h"

namespace tavlorn {

constexpr std::size_t searchBlockBytes = 256 << 10;

// Large: the caller keeps it out of the stack.
struct ContentSearch {
  Pattern pattern;
  bool ready = false;  // a pattern was read
  PatternSearch search;
  BlockCounts counts;
  std::uint64_t table[shiftAndTableWords];
  unsigned char block[maxPatternBytes + searchBlockBytes];
  char problem[96];  // what readSearchText found wrong
};

// Reads the prompt's text into the search's pattern. The problem, when it
// cannot be used, as a text for the status line (in search.problem), or
// null when it can.
const char* readSearchText(ContentSearch& search, const char* text);

enum class SearchAnswer { found, none, stopped, failed };

// The first hit at or after `from` (forward), or the last that starts
// before `from` (backward), in `hit`. failed when FILE cannot be read:
// buffer.file.status says why. `stop`, when not null, is asked between
// blocks; a true answer ends the search as stopped.
SearchAnswer searchContent(EditBuffer& buffer, ContentSearch& search,
                           std::uint64_t from, bool forward, std::uint64_t& hit,
                           bool (*stop)() = nullptr);

}  // namespace tavlorn
