/*
 * Turns the text typed at the prompt into a pattern, then looks for it block by block in the
 * edited content. readSearchText must succeed first: it sets search.ready, without which
 * searchContent answers none. Both use search.block, the one as scratch room for the text and the
 * other as the window on the content, so they must not overlap in time. A block is described by
 * how many places a hit may start at, and length - 1 further bytes are read so that a hit at the
 * last of these is whole.
 */
#include "edit/edit_search.h"

#include <cstdio>
#include <cstring>

#include "program/anchor_filter.h"

namespace tavlorn {

namespace {

const char* sayProblem(ContentSearch& search, const PatternProblem& problem) {
  const char* what = "";
  switch (problem.status) {
    case PatternStatus::ok:
      return nullptr;
    case PatternStatus::badCharacter:
      what = "not a hexadecimal digit, ? or blank";
      break;
    case PatternStatus::loneDigit:
      what = "a byte needs two digits";
      break;
    case PatternStatus::empty:
      return "the pattern is empty";
    case PatternStatus::allWildcards:
      return "nothing but wildcards: it would match anywhere";
    case PatternStatus::tooLong:
      return "the pattern is longer than 4096 bytes";
  }
  std::snprintf(search.problem, sizeof search.problem, "column %zu: %s",
                problem.column, what);
  return search.problem;
}

// Bytes [at, at + n) of the content into the block; how many there are.
std::size_t fill(EditBuffer& buffer, ContentSearch& search, std::uint64_t at,
                 std::size_t n) {
  // Callers ask for at most searchBlockBytes + length - 1 bytes, which fits the block because a
  // pattern has at most maxPatternBytes.
  return readContent(buffer, at, search.block, n, nullptr);
}

// The hits among the block's first `starts` starts (it holds `held`
// bytes): the first, or with `last` the last; false when there is none.
bool hitIn(ContentSearch& search, std::size_t starts, std::size_t held,
           bool last, std::size_t& at) {
  startBlockSearch(search.search, search.block, 0, starts);
  // The block holds new bytes, so counts made for the one before must not be used.
  search.counts.ready = false;
  bool any = false;
  for (;;) {
    std::size_t hit = nextHit(search.search, search.counts, held);
    // An answer of `starts` or more means no hit begins within this block's share. With `last`,
    // the loop runs on to that point and `at` keeps the latest hit.
    if (hit >= starts) return any;
    at = hit;
    any = true;
    if (!last) return true;
  }
}

}  // namespace

const char* readSearchText(ContentSearch& search, const char* text) {
  // Cleared before anything is checked, so that a refused text leaves no older pattern to be
  // searched for by mistake.
  search.ready = false;
  while (*text == ' ' || *text == '\t') ++text;
  std::size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  PatternProblem problem;
  if (n > 0 && text[0] == '"') {
    // `end` is the closing quote's index. "mark"i has n = 7 and end = 5, "mark" has n = 6 and end
    // = 5, and both give a length of 4. A lone quote is caught by n < 2 below.
    bool ignoreCase = n >= 3 && text[n - 1] == 'i' && text[n - 2] == '"';
    std::size_t end = ignoreCase ? n - 2 : n - 1;
    if (n < 2 || text[end] != '"' || end == 0)
      return "a text ends with a double quote";
    std::size_t length = end - 1;
    if (length > maxPatternBytes)
      return "the pattern is longer than 4096 bytes";
    // The text between the quotes, ended for the pattern's reader (which
    // takes it as it is): the block is free between searches.
    char* copy = reinterpret_cast<char*>(search.block);
    std::memcpy(copy, text + 1, length);
    copy[length] = '\0';
    if (std::memchr(copy, '\0', length))
      return "a text holds no NUL byte; search for 00 in hexadecimal";
    problem = makeTextPattern(copy, ignoreCase, search.pattern);
  } else {
    char* copy = reinterpret_cast<char*>(search.block);
    // Guards the copy and its closing NUL. A text that passes can still make too long a pattern,
    // which the reader reports as tooLong.
    if (n >= sizeof search.block)
      return "the pattern is longer than 4096 bytes";
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    problem = readHexPattern(copy, search.pattern);
  }
  if (const char* said = sayProblem(search, problem)) return said;
  startPatternSearch(search.search, search.pattern, fastestFilter(),
                     search.table);
  search.ready = true;
  return nullptr;
}

SearchAnswer searchContent(EditBuffer& buffer, ContentSearch& search,
                           std::uint64_t from, bool forward, std::uint64_t& hit,
                           bool (*stop)()) {
  if (!search.ready) return SearchAnswer::none;
  std::size_t length = search.pattern.length;
  std::uint64_t size = contentSize(buffer);
  // Also keeps the subtraction below from wrapping. 100 bytes and a pattern of 4 give 96 as the
  // last start.
  if (size < length) return SearchAnswer::none;
  std::uint64_t lastStart = size - length;  // the last start there is
  // A fresh start: no block searched before in this search.
  startPatternSearch(search.search, search.pattern, fastestFilter(),
                     search.table);
  if (forward) {
    for (std::uint64_t at = from; at <= lastStart;) {
      std::uint64_t left = lastStart - at + 1;
      // With 300000 bytes, a pattern of 4 and from = 0, the first block has 262144 starts and the
      // second the 37853 that are left.
      std::size_t starts = left < searchBlockBytes
                               ? static_cast<std::size_t>(left)
                               : searchBlockBytes;
      std::size_t held = fill(buffer, search, at, starts + length - 1);
      // Checked before the block is searched: where FILE cannot be read the bytes are not its own,
      // and a hit among them would be false.
      if (!ok(buffer.file.status)) return SearchAnswer::failed;
      std::size_t found;
      if (hitIn(search, starts, held, false, found)) {
        hit = at + found;
        return SearchAnswer::found;
      }
      // Goes on by the starts, not by the bytes held, so the next block reads the last length - 1
      // bytes again. After the last block `at` is lastStart + 1 and the loop ends.
      at += starts;
      if (stop && stop()) return SearchAnswer::stopped;
    }
    return SearchAnswer::none;
  }
  // Backward: the blocks before `from`, the nearest first, each searched
  // for its last hit.
  std::uint64_t end = from <= lastStart ? from : lastStart + 1;
  // `end` is exclusive: a hit at `from` itself does not count, and from = 0 answers none at once.
  while (end > 0) {
    // The block that reaches the content's start may be short: with end at 262150 the first block
    // starts at 6, and the next has just the starts 0 to 5.
    std::uint64_t start = end > searchBlockBytes ? end - searchBlockBytes : 0;
    std::size_t starts = static_cast<std::size_t>(end - start);
    std::size_t held = fill(buffer, search, start, starts + length - 1);
    if (!ok(buffer.file.status)) return SearchAnswer::failed;
    std::size_t found;
    if (hitIn(search, starts, held, true, found)) {
      hit = start + found;
      return SearchAnswer::found;
    }
    end = start;
    if (stop && stop()) return SearchAnswer::stopped;
  }
  return SearchAnswer::none;
}

}  // namespace tavlorn
