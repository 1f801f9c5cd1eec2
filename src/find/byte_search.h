// The search for one pattern in a block of bytes, chosen once per pattern:
// a filter on the pattern's two rarest fixed bytes, 32 or 16 positions at a
// time where the processor has the vector instructions for it (AVX2, SSE2),
// each candidate then checked whole; elsewhere, the C library's memchr on
// the rarest byte. The filter compares the masked bytes, so nibble masks
// and case-insensitive letters cost the same as fixed bytes.
#pragma once

#include <cstddef>

#include "find/find_pattern.h"

namespace tavlorn {

// Picks the pattern's filter positions and its search (pattern.find).
void prepareSearch(Pattern& pattern);

// The searches, each usable on any pattern; pattern.find is one of these.
std::size_t findPortable(const Pattern& pattern, const unsigned char* data,
                         std::size_t from, std::size_t limit);
std::size_t findVector16(const Pattern& pattern, const unsigned char* data,
                         std::size_t from, std::size_t limit);
std::size_t findVector32(const Pattern& pattern, const unsigned char* data,
                         std::size_t from, std::size_t limit);

// True when findVector32 runs on this machine (and was built).
bool haveVector32();

}  // namespace tavlorn
