#include "diff/align/chunk_index.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace tavlorn {

namespace {

constexpr std::uint64_t splitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

constexpr std::array<std::uint64_t, 256> makeGear() {
  std::array<std::uint64_t, 256> table{};
  for (std::size_t i = 0; i < 256; ++i) table[i] = splitMix(i * 7919 + 1);
  return table;
}

constexpr std::array<std::uint64_t, 256> gear = makeGear();

constexpr std::uint64_t offsetBits = 48;
constexpr std::uint64_t offsetMask = (std::uint64_t{1} << offsetBits) - 1;

// The hash spread over all bits: the cut's own bits are clear in every
// cut's hash.
std::uint64_t spread(std::uint64_t hash) { return splitMix(hash); }

std::uint64_t pow2AtLeast(std::uint64_t v) {
  std::uint64_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

bool nextCut(Chunker& chunker, const ChunkParams& params,
             const unsigned char* bytes, std::size_t n, std::size_t& used) {
  std::uint64_t hash = chunker.hash;
  std::uint32_t length = chunker.length;
  std::uint64_t largest = chunker.largest;
  std::uint32_t largestAt = chunker.largestAt;
  const std::uint32_t window = params.window, maxChunk = params.maxChunk;
  std::size_t i = 0;
  bool cut = false;
  if (length == 0 && n > 0) {
    // A chunk's first hash is the largest so far.
    hash = (hash << 1) + gear[bytes[0]];
    largest = hash;
    length = largestAt = 1;
    i = 1;
    cut = length >= maxChunk;
  }
  for (; i < n && !cut; ++i) {
    hash = (hash << 1) + gear[bytes[i]];
    ++length;
    // Strictly larger: in a period the first of equal hashes stays, so
    // that the cut keeps its place in the period. A chunk's hashes rise
    // past all before them only a few times (about the logarithm of its
    // length, for bytes that look random), so the branch is well guessed.
    if (__builtin_expect(hash > largest, 0)) {
      largest = hash;
      largestAt = length;
    } else if (length - largestAt == window) {
      cut = true;
    }
    if (__builtin_expect(length >= maxChunk, 0)) cut = true;
  }
  chunker.hash = hash;
  if (cut) {
    chunker.length = 0;
    used = i;
    return true;
  }
  chunker.length = length;
  chunker.largest = largest;
  chunker.largestAt = largestAt;
  used = n;
  return false;
}

bool makeChunkIndex(ChunkIndex& index, std::uint64_t bytes) {
  constexpr std::uint64_t maxSlots = maxIndexBytes / sizeof(std::uint64_t);
  // About maxSlots / 2 cuts at most, for a table half full.
  constexpr std::uint64_t maxCuts = maxSlots / 2;
  std::uint64_t average = pow2AtLeast((bytes + maxCuts - 1) / maxCuts);
  if (average < 256) average = 256;
  ChunkParams& params = index.params;
  // Chunks then average about 1.78 windows.
  params.window = static_cast<std::uint32_t>(average * 9 / 16);
  params.maxChunk = static_cast<std::uint32_t>(average * 8);
  index.crowded = false;
  std::uint64_t slots = pow2AtLeast(2 * (bytes / average));
  if (slots < 64) slots = 64;
  if (slots > maxSlots) slots = maxSlots;
  index.bucketMask = slots / bucketSlots - 1;
  index.slots = static_cast<std::uint64_t*>(
      std::calloc(static_cast<std::size_t>(slots), sizeof(std::uint64_t)));
  return index.slots != nullptr;
}

void freeChunkIndex(ChunkIndex& index) {
  std::free(index.slots);
  index.slots = nullptr;
}

void addCut(ChunkIndex& index, std::uint64_t hash, std::uint64_t offset) {
  if (offset >= offsetMask) return;
  std::uint64_t key = spread(hash);
  std::uint64_t tag = key >> offsetBits;
  std::uint64_t* bucket = index.slots + (key & index.bucketMask) * bucketSlots;
  std::size_t same = 0;
  for (std::size_t i = 0; i < bucketSlots; ++i) {
    std::uint64_t slot = bucket[i];
    if (slot == 0) {
      if (same >= maxSameKey) {
        index.crowded = true;
        return;
      }
      bucket[i] = (tag << offsetBits) | (offset + 1);
      return;
    }
    if ((slot >> offsetBits) == tag) ++same;
  }
  index.crowded = true;
}

void renewCut(ChunkIndex& index, std::uint64_t hash, std::uint64_t offset,
              std::uint64_t from) {
  if (offset >= offsetMask) return;
  std::uint64_t key = spread(hash);
  std::uint64_t tag = key >> offsetBits;
  std::uint64_t* bucket = index.slots + (key & index.bucketMask) * bucketSlots;
  std::uint64_t* passed = nullptr;  // the cut of this hash furthest behind
  for (std::size_t i = 0; i < bucketSlots; ++i) {
    std::uint64_t slot = bucket[i];
    if (slot == 0) break;
    if ((slot >> offsetBits) != tag) continue;
    std::uint64_t at = (slot & offsetMask) - 1;
    if (at == offset) return;
    if (at < from && (passed == nullptr || at < (*passed & offsetMask) - 1))
      passed = bucket + i;
  }
  if (passed != nullptr) *passed = (tag << offsetBits) | (offset + 1);
}

std::size_t findCuts(const ChunkIndex& index, std::uint64_t hash,
                     std::uint64_t* offsets) {
  std::uint64_t key = spread(hash);
  std::uint64_t tag = key >> offsetBits;
  const std::uint64_t* bucket =
      index.slots + (key & index.bucketMask) * bucketSlots;
  std::size_t count = 0;
  for (std::size_t i = 0; i < bucketSlots; ++i) {
    std::uint64_t slot = bucket[i];
    if (slot == 0) break;
    if ((slot >> offsetBits) == tag) offsets[count++] = (slot & offsetMask) - 1;
  }
  return count;
}

}  // namespace tavlorn
