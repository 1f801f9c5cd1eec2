// The alignment of two short stretches of bytes with few edits between
// them: where, after the first byte that differs, the two stretches agree
// again. Both work on bytes in memory and allocate nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlorn {

// The most insertions plus deletions boundedAlign looks through, and the
// room its work space needs.
constexpr int maxAlignEdits = 160;
constexpr std::size_t alignSpaceCount = 2 * maxAlignEdits + 3;

struct Realignment {
  // Where the run of equal bytes starts: the edited stretch is old[0,
  // oldLength) against new[0, newLength).
  std::size_t oldLength = 0, newLength = 0;
  int edits = 0;  // insertions plus deletions before it
};

// The most alignments boundedAlign gives. In a table of names that share
// long tails, a dozen shifts with fewer edits than the true one agree for a
// tail's length; the true one must still be among them.
constexpr int maxRealignments = 24;

// A search of boundedAlign, to be gone on with: where it stopped and what
// it found on the way. Its room is the caller's (no allocation).
struct AlignSearch {
  std::int64_t furthestRoom[alignSpaceCount];  // per diagonal
  bool takenRoom[alignSpaceCount];             // per diagonal
  int nextEdits = 0;  // the first edit count not searched yet
  int count = 0;      // alignments in found
};

// Makes the search start from no edits.
void startAlignSearch(AlignSearch& search);

// The alignments with fewest insertions and deletions (at most maxEdits)
// after which old[0, oldCount) and new[0, newCount) continue with `run`
// equal bytes, or reach both their ends together when oldEnds and newEnds
// say the stretches end there. First those with the fewest edits, among
// them the shift nearest to none first, so that bytes changed in place
// come out in place; when thorough, then one per shift of those with more
// edits, up to maxEdits: in repeating content a shift by a multiple of the
// period costs few edits, and only how far each goes tells the one the files
// follow. Goes on from where search stopped (a search that gave its first
// alignments goes on thorough with the same bytes and found, comparing nothing
// twice). Returns how many are in found (up to maxRealignments), 0 when none
// exists. The stretches must hold maxEdits * (run + 1) + run bytes unless
// they end.
int boundedAlign(const unsigned char* oldBytes, std::size_t oldCount,
                 bool oldEnds, const unsigned char* newBytes,
                 std::size_t newCount, bool newEnds, std::size_t run,
                 int maxEdits, bool thorough, AlignSearch& search,
                 Realignment* found);

// How many bytes a and b have equal from their start, up to n; and how
// many just before a and b (their ends) are equal, up to n. Eight at a
// time.
std::size_t equalPrefix(const unsigned char* a, const unsigned char* b,
                        std::size_t n);
std::size_t equalSuffix(const unsigned char* a, const unsigned char* b,
                        std::size_t n);

// Whether the `run` bytes of new from newAt are also in old[0, oldCount)
// anywhere but at oldAt, or only within `reach` bytes of oldAt: whether
// content repeats here, so that other shifts than the one found may agree
// as well. True when new has fewer than `run` bytes there.
bool repeatsElsewhere(const unsigned char* oldBytes, std::size_t oldCount,
                      const unsigned char* newBytes, std::size_t newCount,
                      std::size_t oldAt, std::size_t newAt, std::size_t run,
                      std::size_t reach = SIZE_MAX);

// The first offset from which old and new, at equal offsets, hold `run`
// equal bytes, or (when both stretches end there, equally long) from which
// they agree to their ends. False when there is none within count bytes.
bool firstEqualRun(const unsigned char* oldBytes, const unsigned char* newBytes,
                   std::size_t oldCount, std::size_t newCount, bool bothEnd,
                   std::size_t run, std::size_t& at);

}  // namespace tavlorn
