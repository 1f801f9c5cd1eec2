// What the parts of the alignment share: its sizes and the work space an
// Aligner owns (its windows on the files, the index, the alignment's
// room, the limits it follows the files to). Only the alignment's own
// files include this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diff/align/align.h"
#include "diff/align/byte_alignment.h"
#include "diff/align/chunk_index.h"
#include "diff/align/file_window.h"

namespace tavlorn {

namespace alignment {

// Equal stretches are compared this much at a time.
constexpr std::size_t blockBytes = std::size_t{1} << 20;
// What a reload keeps before the offset asked for, so that going backwards
// or following two offsets close together reloads rarely.
constexpr std::size_t keepBytes = std::size_t{64} << 10;
constexpr std::size_t windowBytes = blockBytes + 2 * keepBytes;
constexpr std::size_t windowAlignment = 4096;
// What a probe (a window that checks matches) reads at least.
constexpr std::size_t probeBytes = std::size_t{16} << 10;
// Two stretches agree again after an edit where this many bytes are equal.
constexpr std::size_t runBytes = 32;
// How much of each file the alignment after a difference looks at: room
// for maxAlignEdits edits, each followed by fewer than runBytes equal bytes.
constexpr std::size_t alignBytes = 8192;
static_assert(alignBytes >= maxAlignEdits * (runBytes + 1) + runBytes,
              "the alignment must not reach the end of its bytes");
// A replacement in place found with no shift near and longer than this may
// be blocks that swapped places: the index is asked whether something
// costs less.
constexpr std::uint64_t longInPlace = 256;
// The first alignment found is taken when the files then agree this long.
constexpr std::uint64_t longAgreement = 4096;
// Matches are followed this much at a time.
constexpr std::size_t raceStep = std::size_t{64} << 10;
// Candidate runs are compared over at most this many bytes each.
constexpr std::uint64_t raceBytes = blockBytes;
// A stretch between two matches found through the index is aligned exactly
// when neither side is longer than this.
constexpr std::uint64_t exactStretch = std::uint64_t{16} << 10;
// A match found through the index is confirmed over at most this many
// bytes each way, and must be at least minMatch long, and longer the more
// it shifts the files against each other: the shift / shiftPerMatch.
constexpr std::size_t confirmBytes = std::size_t{16} << 10;
constexpr std::size_t minMatch = 64;
constexpr std::uint64_t shiftPerMatch = 256;
// How far ahead of OLD's offset the index's crowded hashes are renewed, in
// chunks at most long (see ChunkParams::maxChunk).
constexpr std::uint64_t renewChunks = 8;
// The renewed cuts kept to offer again as the offset moves: a renewed
// stretch is less than 1.5 times renewChunks chunks (see renewAhead), and
// a chunk is at least a window long, a ninth more than half a chunk on
// average (see makeChunkIndex), so fewer than 1.5 * 8 * 8 * 16/9 + 1.
constexpr std::size_t renewedRoom = 192;

struct RenewedCut {
  std::uint64_t hash, offset;
};

inline std::uint64_t least(std::uint64_t a, std::uint64_t b) {
  return a < b ? a : b;
}

}  // namespace alignment

struct Aligner::Work {
  // Following the files, and checking a match found through the index.
  FileWindow oldFollow, newFollow, oldProbe, newProbe;
  void* windowRoom[4] = {};  // as allocated: the windows start on a page
  AlignSearch search;
  ChunkIndex index;
  bool indexed = false;
  // Where the index's crowded hashes are renewed (renewCut): OLD is cut
  // again from renewedFrom to renewedTo, just ahead of where it is
  // followed.
  Chunker renewer;
  std::uint64_t renewedFrom = 0, renewedTo = 0;
  // That stretch's cuts from renewedHead on, oldest first: those the offset
  // has not passed yet are offered again at each jump, as the cuts they
  // would replace may have been passed since.
  alignment::RenewedCut renewed[alignment::renewedRoom];
  std::size_t renewedHead = 0, renewedCount = 0;
  // The ends the files are followed to: their sizes, or the ends of a short
  // stretch between two matches while it is aligned exactly.
  std::uint64_t oldLimit = 0, newLimit = 0;
  bool inStretch = false;
  // Where the files are known to agree up to, from the current offsets on,
  // when that has been followed already.
  std::uint64_t agreedOld = 0, agreedNew = 0;
  // A hunk found but not yet given, in case the next one touches it.
  bool holding = false;
  Hunk held;
  bool done = false;
};

// Stops the alignment for want of memory: aligner.status says so.
void markNoMemory(Aligner& aligner);

}  // namespace tavlorn
