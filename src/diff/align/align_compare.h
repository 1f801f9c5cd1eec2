// Reading and comparing the two files for the alignment: bytes through a
// window (a failed read marks the aligner failed), how far two offsets
// agree forwards or backwards, and following the current diagonal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diff/align/align.h"
#include "diff/align/file_window.h"

namespace tavlorn {
namespace alignment {

// The bytes [at, at + n) of the window's file, or null when the read
// failed (then the aligner is marked failed, with the file and the
// error).
const unsigned char* see(Aligner& aligner, FileWindow& window, std::uint64_t at,
                         std::size_t n, std::size_t keep);

// How many bytes from oldAt and newAt on are equal, up to most.
std::uint64_t matchForward(Aligner& aligner, FileWindow& oldWindow,
                           FileWindow& newWindow, std::uint64_t oldAt,
                           std::uint64_t newAt, std::uint64_t most);

// How many bytes just before oldEnd and newEnd are equal, up to most.
std::uint64_t matchBackward(Aligner& aligner, FileWindow& oldWindow,
                            FileWindow& newWindow, std::uint64_t oldEnd,
                            std::uint64_t newEnd, std::uint64_t most);

// Follows the files along the current diagonal up to the first difference
// or a limit.
void follow(Aligner& aligner);

}  // namespace alignment
}  // namespace tavlorn
