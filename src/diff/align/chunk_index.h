// Content-defined cut points and an index of them. A rolling (gear) hash of
// the last 64 bytes picks the cuts, so that the same content gets the same
// cuts in both files wherever it lies: a cut falls a window's length after a
// hash larger than every hash since the last cut and in that window. That
// rule needs no hash of a given form, so content that repeats with a short
// period, whose few hashes may all lack any such form, still gets its cuts
// at the same place in its period, whatever the offset it starts at; the
// index maps a cut's hash to where the cut is in OLD. It is a fixed table of
// small buckets, at most maxIndexBytes, that keeps a few cuts per hash: a file
// of one repeated byte, whose cuts all hash alike, fills one bucket and no
// more.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlorn {

constexpr std::size_t maxIndexBytes = std::size_t{32} << 20;
constexpr std::size_t bucketSlots = 8;  // one cache line of slots
constexpr std::size_t maxSameKey = 4;   // cuts kept per hash and bucket

struct ChunkParams {
  // A cut this many bytes after the largest hash since the last cut.
  std::uint32_t window = 0;
  // A cut at the latest here, for data made so that its hashes keep rising.
  std::uint32_t maxChunk = 0;
};

// The running state of a cut finder over one file.
struct Chunker {
  std::uint64_t hash = 0;
  std::uint32_t length = 0;     // bytes since the last cut
  std::uint64_t largest = 0;    // the largest hash since the last cut
  std::uint32_t largestAt = 0;  // its length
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
  // A cut was dropped because its hash had maxSameKey cuts already.
  bool crowded = false;
};

// Chooses the chunk sizes for indexing `bytes` bytes (larger chunks for
// larger files, so that the table stays within maxIndexBytes) and allocates
// the empty table.
// False when there is no memory for the table.
bool makeChunkIndex(ChunkIndex& index, std::uint64_t bytes);
void freeChunkIndex(ChunkIndex& index);

// Records a cut of OLD whose content ends at offset (below 2^48).
void addCut(ChunkIndex& index, std::uint64_t hash, std::uint64_t offset);

// Records a cut of OLD again as the alignment reaches it: it takes the place
// of a cut with its hash that lies before `from`, which the alignment has
// passed. So where content repeats (many cuts of one hash, of which the
// table keeps a few), the index holds the ones nearest ahead. Only where
// the table has dropped a cut: see ChunkIndex::crowded.
void renewCut(ChunkIndex& index, std::uint64_t hash, std::uint64_t offset,
              std::uint64_t from);

// The offsets of OLD's cuts recorded with this hash (some may be false
// hits): up to bucketSlots of them into offsets; returns how many.
std::size_t findCuts(const ChunkIndex& index, std::uint64_t hash,
                     std::uint64_t* offsets);

}  // namespace tavlorn
