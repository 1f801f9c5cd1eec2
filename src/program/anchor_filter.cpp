#include "program/anchor_filter.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAVLORN_X86_VECTORS 1
#else
#define TAVLORN_X86_VECTORS 0
#endif

namespace tavlorn {

namespace {

// How often each byte value turns up in binary files, in parts per 100,000:
// measured on the shared libraries of a Debian system (x86-64 code, symbol
// tables, data). Zeros lead by far, then 0xFF, 0x48 (the prefix of 64-bit
// instructions) and 0x8B (mov); only the order matters.
// clang-format off
constexpr unsigned short byteCommonness[256] = {
    23511, 1682, 797, 647, 631, 458, 300, 296, 1187, 209, 204, 177, 287, 249, 925, 1947,
    844, 207, 116, 89, 183, 166, 85, 82, 486, 76, 71, 70, 141, 76, 66, 469,
    794, 88, 71, 69, 1403, 174, 59, 71, 434, 208, 77, 84, 140, 98, 231, 82,
    425, 609, 144, 122, 174, 187, 109, 91, 313, 347, 86, 143, 129, 182, 63, 86,
    447, 1430, 473, 288, 869, 819, 171, 194, 4426, 850, 106, 125, 1191, 349, 217, 123,
    394, 77, 132, 295, 306, 266, 169, 141, 190, 91, 129, 186, 211, 241, 145, 576,
    196, 480, 174, 377, 369, 725, 743, 175, 269, 413, 92, 106, 405, 235, 433, 491,
    397, 70, 475, 437, 1071, 508, 203, 132, 247, 140, 188, 97, 203, 175, 102, 113,
    420, 160, 76, 1061, 750, 779, 162, 104, 238, 2508, 62, 2058, 158, 967, 131, 114,
    298, 50, 52, 66, 112, 144, 60, 57, 147, 54, 50, 51, 81, 58, 47, 51,
    157, 48, 49, 51, 69, 48, 41, 45, 149, 61, 56, 61, 85, 61, 46, 73,
    181, 58, 49, 58, 96, 79, 178, 105, 231, 119, 151, 75, 123, 99, 203, 124,
    722, 398, 175, 312, 250, 154, 226, 414, 239, 171, 92, 67, 90, 87, 79, 75,
    235, 109, 179, 111, 90, 69, 89, 73, 183, 74, 82, 111, 75, 60, 95, 203,
    287, 102, 115, 83, 120, 117, 122, 155, 1125, 439, 101, 292, 181, 122, 117, 205,
    284, 90, 149, 170, 90, 78, 263, 210, 329, 134, 142, 146, 170, 230, 519, 3869,
};
// clang-format on

// What a position matches, weighed by how often each byte turns up: the
// bytes' usual commonness, or their counts in the data being searched.
struct Weights {
  const unsigned* counts;      // 256 counts, or null for the usual commonness
  unsigned high[16], low[16];  // by nibble, for the nibble masks
};

unsigned weightOf(const Weights& w, unsigned b) {
  return w.counts ? w.counts[b] : byteCommonness[b];
}

void startWeights(Weights& w, const unsigned* counts) {
  w.counts = counts;
  for (unsigned n = 0; n < 16; ++n) w.high[n] = w.low[n] = 0;
  for (unsigned b = 0; b < 256; ++b) {
    w.high[b >> 4] += weightOf(w, b);
    w.low[b & 15] += weightOf(w, b);
  }
}

unsigned positionScore(const Weights& w, const Pattern& p, std::size_t i) {
  unsigned mask = p.mask[i], value = p.value[i];
  switch (mask) {
    case 0xFF:
      return weightOf(w, value);
    case 0xF0:
      return w.high[value >> 4];
    case 0x0F:
      return w.low[value];
    case 0xDF:  // an ASCII letter in either case
      return weightOf(w, value) + weightOf(w, value | 0x20);
    default:
      break;
  }
  unsigned score = 0;
  for (unsigned b = 0; b < 256; ++b)
    if ((b & mask) == value) score += weightOf(w, b);
  return score;
}

// The fixed position with the lowest score other than `besides`; ties go
// to the position farthest from it, whose byte is least tied to its own.
std::size_t rarestPosition(const Weights& w, const Pattern& pattern,
                           std::size_t besides, bool skip) {
  std::size_t best = besides;
  unsigned bestScore = ~0u;
  std::size_t bestDistance = 0;
  for (std::size_t i = 0; i < pattern.length; ++i) {
    if (pattern.mask[i] == 0 || (skip && i == besides)) continue;
    unsigned score = positionScore(w, pattern, i);
    std::size_t distance = i > besides ? i - besides : besides - i;
    if (score < bestScore || (score == bestScore && distance > bestDistance)) {
      best = i;
      bestScore = score;
      bestDistance = distance;
    }
  }
  return best;
}

// True when the candidate at `at` is a hit, or when the filter has spent
// more than the ground it covered allows (then `exhausted` is set); either
// way the filter stops there.
inline bool candidate(const Pattern& p, const unsigned char* data,
                      std::size_t at, FilterBudget& budget) {
  bool hit = checkPaid(p, data + at, budget);
  if (overBudget(budget, at)) {
    budget.exhausted = true;
    budget.lastWasHit = hit;
    return true;
  }
  return hit;
}

struct Probe {
  std::size_t first, second;
  unsigned char mask1, value1, mask2, value2;
};

Probe probeOf(const Pattern& p, const Anchors& a) {
  return Probe{a.first,          a.second,         p.mask[a.first],
               p.value[a.first], p.mask[a.second], p.value[a.second]};
}

bool anchorsHold(const Probe& q, const unsigned char* at) {
  return (at[q.first] & q.mask1) == q.value1 &&
         (at[q.second] & q.mask2) == q.value2;
}

std::size_t filterScalar(const Pattern& p, const Probe& q,
                         const unsigned char* data, std::size_t from,
                         std::size_t limit, FilterBudget& budget) {
  for (std::size_t s = from; s < limit; ++s) {
    if (!anchorsHold(q, data + s)) continue;
    if (candidate(p, data, s, budget)) return s;
  }
  return limit;
}

}  // namespace

std::size_t filterPortable(const Pattern& p, const Anchors& anchors,
                           const unsigned char* data, std::size_t from,
                           std::size_t limit, FilterBudget& budget) {
  Probe q = probeOf(p, anchors);
  if (q.mask1 != 0xFF) return filterScalar(p, q, data, from, limit, budget);
  // memchr on the rarest byte: the C library's own vector code.
  const unsigned char* base = data + q.first;
  for (std::size_t s = from; s < limit;) {
    const void* hit = std::memchr(base + s, q.value1, limit - s);
    if (!hit) break;
    s = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - base);
    if (anchorsHold(q, data + s)) {
      if (candidate(p, data, s, budget)) return s;
    }
    ++s;
  }
  return limit;
}

#if TAVLORN_X86_VECTORS

std::size_t filterVector16(const Pattern& p, const Anchors& anchors,
                           const unsigned char* data, std::size_t from,
                           std::size_t limit, FilterBudget& budget) {
  Probe q = probeOf(p, anchors);
  const __m128i m1 = _mm_set1_epi8(static_cast<char>(q.mask1));
  const __m128i v1 = _mm_set1_epi8(static_cast<char>(q.value1));
  const __m128i m2 = _mm_set1_epi8(static_cast<char>(q.mask2));
  const __m128i v2 = _mm_set1_epi8(static_cast<char>(q.value2));
  const unsigned char* a = data + q.first;
  const unsigned char* b = data + q.second;
  std::size_t s = from;
  for (; s + 16 <= limit; s += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + s));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + s));
    __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(x, m1), v1),
                                 _mm_cmpeq_epi8(_mm_and_si128(y, m2), v2));
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(both));
    for (; bits != 0; bits &= bits - 1) {
      std::size_t at = s + static_cast<std::size_t>(__builtin_ctz(bits));
      if (candidate(p, data, at, budget)) return at;
    }
  }
  return filterScalar(p, q, data, s, limit, budget);
}

__attribute__((target("avx2"))) std::size_t filterVector32(
    const Pattern& p, const Anchors& anchors, const unsigned char* data,
    std::size_t from, std::size_t limit, FilterBudget& budget) {
  Probe q = probeOf(p, anchors);
  const __m256i m1 = _mm256_set1_epi8(static_cast<char>(q.mask1));
  const __m256i v1 = _mm256_set1_epi8(static_cast<char>(q.value1));
  const __m256i m2 = _mm256_set1_epi8(static_cast<char>(q.mask2));
  const __m256i v2 = _mm256_set1_epi8(static_cast<char>(q.value2));
  const unsigned char* a = data + q.first;
  const unsigned char* b = data + q.second;
  std::size_t s = from;
  // Two vectors a turn, tested together: candidates are rare.
  for (; s + 64 <= limit; s += 64) {
    const __m256i* x = reinterpret_cast<const __m256i*>(a + s);
    const __m256i* y = reinterpret_cast<const __m256i*>(b + s);
    __m256i lo = _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_loadu_si256(x), m1), v1),
        _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_loadu_si256(y), m2), v2));
    __m256i hi = _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_loadu_si256(x + 1), m1), v1),
        _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_loadu_si256(y + 1), m2), v2));
    if (_mm256_testz_si256(_mm256_or_si256(lo, hi), _mm256_or_si256(lo, hi)))
      continue;
    unsigned long long bits =
        static_cast<unsigned>(_mm256_movemask_epi8(lo)) |
        static_cast<unsigned long long>(
            static_cast<unsigned>(_mm256_movemask_epi8(hi)))
            << 32;
    for (; bits != 0; bits &= bits - 1) {
      std::size_t at = s + static_cast<std::size_t>(__builtin_ctzll(bits));
      if (candidate(p, data, at, budget)) return at;
    }
  }
  return filterVector16(p, anchors, data, s, limit, budget);
}

bool haveVector32() { return __builtin_cpu_supports("avx2"); }

#else

std::size_t filterVector16(const Pattern& p, const Anchors& anchors,
                           const unsigned char* data, std::size_t from,
                           std::size_t limit, FilterBudget& budget) {
  return filterPortable(p, anchors, data, from, limit, budget);
}

std::size_t filterVector32(const Pattern& p, const Anchors& anchors,
                           const unsigned char* data, std::size_t from,
                           std::size_t limit, FilterBudget& budget) {
  return filterPortable(p, anchors, data, from, limit, budget);
}

bool haveVector32() { return false; }

#endif

FilterFn fastestFilter() {
  if (!TAVLORN_X86_VECTORS) return filterPortable;
  return haveVector32() ? filterVector32 : filterVector16;
}

Anchors chooseAnchors(const Pattern& pattern, const unsigned* counts) {
  Weights weights;
  startWeights(weights, counts);
  Anchors a;
  a.first = rarestPosition(weights, pattern, 0, false);
  a.second = rarestPosition(weights, pattern, a.first, true);
  return a;
}

void countBytes(const unsigned char* data, std::size_t n, unsigned* counts) {
  // Four tables, so that runs of one byte do not wait on one counter.
  unsigned part[4][256] = {};
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    ++part[0][data[i]];
    ++part[1][data[i + 1]];
    ++part[2][data[i + 2]];
    ++part[3][data[i + 3]];
  }
  for (; i < n; ++i) ++part[0][data[i]];
  for (unsigned b = 0; b < 256; ++b)
    counts[b] = part[0][b] + part[1][b] + part[2][b] + part[3][b];
}

}  // namespace tavlorn
