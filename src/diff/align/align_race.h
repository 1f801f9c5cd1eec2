// At a difference: a small edit found exactly by the bounded alignment of
// the next few kilobytes, and where its candidates are many (repeating
// content, runs of one byte), the race that picks the one the files follow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diff/align/align.h"

namespace tavlorn {
namespace alignment {

// The hunk from the current offsets up to where the files agree again,
// with the offsets moved past it; false when there is none within the
// alignment's reach (or a read failed), or when the only one found is a
// long replacement in place (declined, its length, then says so; else 0).
bool alignHere(Aligner& aligner, Hunk& hunk, std::uint64_t& declined);

}  // namespace alignment
}  // namespace tavlorn
