// The two texts the run writes before it looks at the options: the start-up
// banner and, for a bare call, the usage hint.
#pragma once

namespace tavlorn {

// True when a leading option is exactly "-nl" or "/nl". The scan stops at the
// first argument that is not an option, normally the input path.
bool hasNoLogoOption(int argc, const char* const* argv);

// Writes the three-line banner to log and flushes log.
void printBanner();

// Writes the two-line usage hint to out and flushes out.
void printShortUsage();

}  // namespace tavlorn
