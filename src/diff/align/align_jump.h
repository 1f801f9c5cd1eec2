// Where the bounded alignment found nothing near: NEW's content looked for
// ahead in OLD through the index of content-defined points of OLD (built
// from the current offset on, the first time it is needed), cut by cut of
// NEW until no later cut can give a cheaper place to go on from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diff/align/align.h"

namespace tavlorn {
namespace alignment {

enum class Jump { none, hunk, stretch };

// The hunk up to where NEW's content continues in OLD, confirmed, of the
// places found the one whose hunk holds the fewest bytes (hunk);
// or, when that is near, the limits set to it, to be aligned exactly
// (stretch); without any, the rest of both files as one hunk. none when a
// read failed. inPlace, when not 0, is a replacement in place of that
// length, found near, that a place to go on from must cost less than.
Jump jumpAhead(Aligner& aligner, Hunk& hunk, std::uint64_t inPlace);

}  // namespace alignment
}  // namespace tavlorn
