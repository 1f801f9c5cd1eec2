// Follows the bytes two files share wherever they moved, and gives what
// changed as hunks: stretches of OLD replaced by stretches of NEW, in order
// of both files.
//
// The hunks come one at a time, in increasing order of offset in both
// files, never empty on both sides, never touching each other: between two
// hunks, before the first and after the last, OLD and NEW hold the same
// bytes, equally many. So NEW is OLD with each hunk's OLD stretch replaced
// by its NEW stretch.
//
// How: the two files are followed together while their bytes agree, a
// block compare at a time. Where they part, a bounded alignment of the next
// few kilobytes finds a small insertion, deletion or replacement exactly
// (where the content repeats, so that several shifts agree, the one whose
// agreement goes furthest without swallowing bytes past a later edit).
// Where that fails, an index of content-defined points of OLD (built the
// first time it is needed, from there on) tells where NEW's content goes on
// in OLD, ahead of where OLD is followed, and of those places the one that
// costs the fewest bytes of hunk is taken: a block moved or copied costs
// itself, not the distance it moved. The points depend on the content
// alone, also where it repeats with a short period; where the index keeps
// only a few of the points of content that repeats, it takes in those just
// ahead as the alignment goes on; and in a period the place found is moved
// to the nearest the bytes allow. Content that moved backwards is a
// deletion and an insertion. Time is linear in the files' sizes whatever
// they hold; memory is the index (at most 32 MiB) and the blocks, never the
// files.
//
// The parts, each a file of this folder; only this header is for the rest
// of tavlorn-diff:
//   align           the loop: follow, align here, or jump (this header)
//   align_compare   reading through windows, matching forwards and back
//   align_race      at a difference: the bounded alignment and the race of
//                   its candidates
//   align_jump      the index's landings, where nothing near agrees
//   byte_alignment  the bounded alignment of bytes in memory
//   chunk_index     content-defined cut points and their table
//   file_window     a stretch of a file held in memory
//   align_work      the sizes and the work space the parts share
#pragma once

#include <cstddef>
#include <cstdint>

#include "diff/diff_scan.h"
#include "program/hunk_print.h"

namespace tavlorn {

// Large: keep one in static storage.
struct Aligner {
  const DiffFile* oldFile = nullptr;
  const DiffFile* newFile = nullptr;
  // Where the files are followed next: OLD's and NEW's offsets.
  std::uint64_t oldAt = 0, newAt = 0;
  // Not ok once a read failed or memory ran out: stop, the hunks are not
  // to be used.
  Status status;
  // Told how far NEW is followed, and how far OLD is indexed; the caller's,
  // or null.
  Progress* progress = nullptr;
  // Owned by the alignment (align_work.h): the blocks, the index and its work
  // space.
  struct Work;
  Work* work = nullptr;
};

// Frees the work space and forgets the files, the place and any failure:
// the aligner as one that never started.
void resetAligner(Aligner& aligner);

// Starts following before and after (both open, their sizes known) from
// their first bytes. Without memory for its blocks it fails at once
// (status says noMemory; nextHunk gives nothing).
void startAligner(Aligner& aligner, const DiffFile& oldFile,
                  const DiffFile& newFile);

// The next hunk; false when there is none left (and on a read failure,
// with aligner.status set).
bool nextHunk(Aligner& aligner, Hunk& hunk);

// Frees the index and the work space.
void stopAligner(Aligner& aligner);

}  // namespace tavlorn
