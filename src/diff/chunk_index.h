// Content-defined cut points and an index of them. A rolling (gear) hash of
// the last 64 bytes picks the cuts, so that the same content gets the same
// cuts in both files wherever it lies; the index maps a cut's hash to where
// the cut is in OLD. It is a fixed table of small buckets, at most
// maxIndexBytes, that keeps a few cuts per hash: a file of one repeated
// byte, whose cuts all hash alike, fills one bucket and no more.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlorn {

constexpr std::size_t maxIndexBytes = std::size_t{32} << 20;
constexpr std::size_t bucketSlots = 8;  // one cache line of slots
constexpr std::size_t maxSameKey = 4;   // cuts kept per hash and bucket

struct ChunkParams {
  std::uint64_t mask = 0;  // a cut where the hash has these bits clear
  std::uint32_t minChunk = 0, maxChunk = 0;
};

// The running state of a cut finder over one file.
struct Chunker {
  std::uint64_t hash = 0;
  std::uint32_t length = 0;  // bytes since the last cut
};

// Goes through bytes[0, n) until a cut: true with used the bytes up to and
// including the cut's last byte, false with used = n when there is none.
// chunker.hash then describes the content before the cut.
bool nextCut(Chunker& chunker, const ChunkParams& params,
             const unsigned char* bytes, std::size_t n, std::size_t& used);

struct ChunkIndex {
  std::uint64_t* slots = nullptr;  // bucket count * bucketSlots
  std::uint64_t bucketMask = 0;
  ChunkParams params;
};

// Chooses the chunk sizes for indexing `bytes` bytes (larger chunks for
// larger files, so that the table stays within maxIndexBytes) and allocates
// the empty table.
// False when there is no memory for the table.
bool makeChunkIndex(ChunkIndex& index, std::uint64_t bytes);
void freeChunkIndex(ChunkIndex& index);

// Records a cut of OLD whose content ends at offset (below 2^48).
void addCut(ChunkIndex& index, std::uint64_t hash, std::uint64_t offset);

// The offsets of OLD's cuts recorded with this hash (some may be false
// hits): up to bucketSlots of them into offsets; returns how many.
std::size_t findCuts(const ChunkIndex& index, std::uint64_t hash,
                     std::uint64_t* offsets);

}  // namespace tavlorn
