// The two texts the run writes before it looks at the options: the start-up
// banner and, for a bare call, the usage hint.
#pragma once

#include "io/channels.h"

namespace tavlorn {

// True when a leading option is exactly "-nl" or "/nl". The scan stops at the
// first argument that is not an option, normally the input path.
bool hasNoLogoOption(int argc, const char* const* argv);

// Writes the three-line banner to `to` and flushes it.
void printBanner(Channel& to);

// Writes the two-line usage hint to `to` and flushes it.
void printShortUsage(Channel& to);

}  // namespace tavlorn
