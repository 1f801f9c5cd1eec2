#include "diff/align/byte_alignment.h"

#include <cstddef>
#include <cstring>

namespace tavlorn {

namespace {

// Marks a diagonal no path reaches within the stretches.
constexpr std::int64_t unreached = -(std::int64_t{1} << 40);

std::int64_t absolute(std::int64_t v) { return v < 0 ? -v : v; }

// Which of eight bytes loaded as one word differs first, from the bits
// where they differ (not zero): the lowest on a little-endian machine.
std::size_t lowestDifference(std::uint64_t bits) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return static_cast<std::size_t>(__builtin_clzll(bits)) / 8;
#else
  return static_cast<std::size_t>(__builtin_ctzll(bits)) / 8;
#endif
}

// Which of eight bytes loaded as one word differs last, counted from the
// end, from the bits where they differ (not zero).
std::size_t highestDifference(std::uint64_t bits) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return static_cast<std::size_t>(__builtin_ctzll(bits)) / 8;
#else
  return static_cast<std::size_t>(__builtin_clzll(bits)) / 8;
#endif
}

}  // namespace

// How many bytes a and b have equal from their start, up to n: eight at a
// time.
std::size_t equalPrefix(const unsigned char* a, const unsigned char* b,
                        std::size_t n) {
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + lowestDifference(x ^ y);
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// How many bytes just before a and b are equal, up to n: eight at a time.
std::size_t equalSuffix(const unsigned char* a, const unsigned char* b,
                        std::size_t n) {
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a - i - 8, 8);
    std::memcpy(&y, b - i - 8, 8);
    if (x != y) return i + highestDifference(x ^ y);
  }
  while (i < n && a[-1 - static_cast<std::ptrdiff_t>(i)] ==
                      b[-1 - static_cast<std::ptrdiff_t>(i)])
    ++i;
  return i;
}

void startAlignSearch(AlignSearch& search) {
  // furthest[k] is the furthest offset in OLD reached on diagonal k (OLD's
  // offset minus NEW's), held at furthestRoom[k + maxAlignEdits + 1].
  for (std::int64_t& x : search.furthestRoom) x = unreached;
  for (bool& taken : search.takenRoom) taken = false;
  search.nextEdits = 0;
  search.count = 0;
}

int boundedAlign(const unsigned char* oldBytes, std::size_t oldCount,
                 bool oldEnds, const unsigned char* newBytes,
                 std::size_t newCount, bool newEnds, std::size_t run,
                 int maxEdits, bool thorough, AlignSearch& search,
                 Realignment* found) {
  if (maxEdits > maxAlignEdits) maxEdits = maxAlignEdits;
  const std::int64_t n = static_cast<std::int64_t>(oldCount);
  const std::int64_t m = static_cast<std::int64_t>(newCount);
  const std::int64_t wanted = static_cast<std::int64_t>(run);
  const bool bothEnd = oldEnds && newEnds;
  std::int64_t* furthest = search.furthestRoom + maxAlignEdits + 1;
  bool* taken = search.takenRoom + maxAlignEdits + 1;
  int count = search.count;
  int lastEdits = maxEdits;
  int d = search.nextEdits;
  int next = d;  // the first edit count not searched
  for (; d <= lastEdits; ++d) {
    int firstNew = count;
    for (int k = -d; k <= d; k += 2) {
      std::int64_t x = unreached;
      if (d == 0) {
        x = 0;
      } else {
        // A deletion from diagonal k - 1, or an insertion from k + 1: the
        // one that goes further and stays within both stretches.
        if (k > -d && furthest[k - 1] != unreached) {
          std::int64_t right = furthest[k - 1] + 1;
          if (right <= n && right - k <= m) x = right;
        }
        if (k < d && furthest[k + 1] != unreached) {
          std::int64_t down = furthest[k + 1];
          if (down - k <= m && down <= n && down > x) x = down;
        }
      }
      if (x == unreached) {
        furthest[k] = unreached;
        continue;
      }
      std::int64_t y = x - k;
      const std::int64_t x0 = x, y0 = y;
      std::int64_t room = n - x < m - y ? n - x : m - y;
      std::int64_t same = static_cast<std::int64_t>(equalPrefix(
          oldBytes + x, newBytes + y, static_cast<std::size_t>(room)));
      x += same;
      y += same;
      furthest[k] = x;
      // Equal up to one file's end on the diagonal followed so far: the
      // rest is that file's growth or loss at the end, nothing moved.
      bool endsInPlace = k == 0 && ((oldEnds && x == n) || (newEnds && y == m));
      if (!(x - x0 >= wanted || (bothEnd && x == n && y == m) || endsInPlace))
        continue;
      if (count == maxRealignments) continue;
      // The run starts where its bytes start to agree, which may lie
      // before the furthest point's own start.
      if (taken[k]) continue;  // this shift has its alignment already
      taken[k] = true;
      std::int64_t bx = x0, by = y0;
      std::int64_t back = static_cast<std::int64_t>(
          equalSuffix(oldBytes + bx, newBytes + by,
                      static_cast<std::size_t>(bx < by ? bx : by)));
      bx -= back;
      by -= back;
      Realignment& r = found[count++];
      r.oldLength = static_cast<std::size_t>(bx);
      r.newLength = static_cast<std::size_t>(by);
      r.edits = d;
      // This edit count's shift nearest to none first.
      for (int i = count - 1; i > firstNew; --i) {
        std::int64_t here = static_cast<std::int64_t>(found[i].oldLength) -
                            static_cast<std::int64_t>(found[i].newLength);
        std::int64_t there = static_cast<std::int64_t>(found[i - 1].oldLength) -
                             static_cast<std::int64_t>(found[i - 1].newLength);
        if (absolute(here) >= absolute(there)) break;
        Realignment kept = found[i];
        found[i] = found[i - 1];
        found[i - 1] = kept;
      }
    }
    if (count > 0 && firstNew == 0 && !thorough) lastEdits = d;
    next = d + 1;
    if (count == maxRealignments) break;
  }
  search.nextEdits = next;
  search.count = count;
  return count;
}

bool repeatsElsewhere(const unsigned char* oldBytes, std::size_t oldCount,
                      const unsigned char* newBytes, std::size_t newCount,
                      std::size_t oldAt, std::size_t newAt, std::size_t run,
                      std::size_t reach) {
  if (run == 0 || newAt > newCount || newCount - newAt < run) return true;
  const unsigned char* wanted = newBytes + newAt;
  std::size_t from = oldAt > reach ? oldAt - reach : 0;
  if (oldCount < run) return false;
  // The last start looked at: reach past oldAt, or as far as a run fits.
  std::size_t last = oldCount - run;
  if (reach < last && oldAt < last - reach) last = oldAt + reach;
  while (from <= last) {
    const void* hit = std::memchr(oldBytes + from, wanted[0], last + 1 - from);
    if (hit == nullptr) return false;
    std::size_t at = static_cast<std::size_t>(
        static_cast<const unsigned char*>(hit) - oldBytes);
    if (at != oldAt && std::memcmp(oldBytes + at, wanted, run) == 0)
      return true;
    from = at + 1;
  }
  return false;
}

bool firstEqualRun(const unsigned char* oldBytes, const unsigned char* newBytes,
                   std::size_t oldCount, std::size_t newCount, bool bothEnd,
                   std::size_t run, std::size_t& at) {
  std::size_t count = oldCount < newCount ? oldCount : newCount;
  // A run from `start` holds its last byte: looked at first, a difference
  // there (or the one nearest the end before it) rules out every start up
  // to it at once, so that bytes that differ everywhere cost a look per
  // run's length.
  std::size_t start = 0;
  while (run > 0 && count - start >= run) {
    std::size_t i = start + run;
    while (i > start && oldBytes[i - 1] == newBytes[i - 1]) --i;
    if (i == start) {
      at = start;
      return true;
    }
    start = i;
  }
  if (bothEnd && oldCount == newCount) {
    std::size_t equal = 0;
    while (equal < count &&
           oldBytes[count - 1 - equal] == newBytes[count - 1 - equal])
      ++equal;
    at = count - equal;
    return true;
  }
  return false;
}

}  // namespace tavlorn
