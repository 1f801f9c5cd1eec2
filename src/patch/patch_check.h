// Pass 2 of tavlorn-patch: every line of the dump, every expectation, before
// anything is written into FILE. A line that does not parse, a byte written
// twice, a line past the end without --grow and a size line that does not
// fit are trouble; an expectation FILE does not meet is "not held".
#pragma once

#include <cstdint>
#include <string>

#include "patch/block_writer.h"
#include "patch/dump_lines.h"
#include "patch/hunk_rules.h"
#include "patch/patch_options.h"
#include "patch/patch_report.h"
#include "patch/written_ranges.h"
#include "platform/platform.h"

namespace tavlorn {

// FILE as it is before anything is written.
struct PatchFile {
  const char* name = nullptr;
  bool exists = false;
  // Open for reading, and for writing too when writable: the file that is
  // checked is the file that is written.
  platform::Handle handle = platform::noHandle;
  bool writable = false;
  int writeError = 0;  // why it could not be opened to write, when it could not
  platform::FileId id;
  std::uint64_t size = 0;
};

// True when FILE holds these `count` bytes (at most a line's) at `offset`.
bool fileHoldsAt(const PatchFile& file, std::uint64_t offset,
                 const unsigned char* bytes, std::size_t count);

// What pass 2 gathers over the whole dump.
struct PatchTally {
  std::uint64_t writeEnd = 0;  // the end of the furthest writing line
  std::uint64_t writeLines = 0, writeBytes = 0;
  std::uint64_t expectLines = 0;
  bool setsSize = false, expectsSize = false;
  bool diffLines = false;  // a line of a diff: prefixed, a size, a header
  std::uint64_t newSize = 0, oldSize = 0;
  std::uint64_t setSizeLine = 0, expectSizeLine = 0;
  std::uint64_t firstPastEnd = 0;  // first line reaching past FILE's end
  // A diff of hunks: FILE's size once they are written.
  bool hunkDiff = false;
  std::uint64_t hunkSize = 0;
};

struct PatchCheck {
  DumpLines& lines;
  const PatchFile& file;
  PatchReport& report;
  WrittenRanges ranges{};
  PatchTally tally{};
  HunkTracker hunks{};
  std::uint64_t hunkLine = 0;  // the header of the hunk under way
  bool trouble = false;
  bool notHeld = false;
  // The expectations FILE does not meet, said once the whole dump is
  // checked (settleNotHeld): a FILE that holds every byte the dump writes
  // was patched before, and one message says that instead.
  struct Miss {
    std::uint64_t line;
    const char* text;
    std::string shown;  // ": at 0xN expects .., holds .." or empty
  };
  Miss misses[maxShownProblems]{};
  unsigned missCount = 0;
  std::uint64_t missesMore = 0;
  // Lines refused because an editor re-encoded their character column: the
  // first is said with the cure, the rest counted.
  std::uint64_t reencodedLines = 0;
  bool writesHeld = true;  // FILE holds every byte written so far
  bool writes = false;     // and there was one
  // A new FILE is written while the lines are checked, into its staged
  // file; null when FILE exists or nothing is to be written.
  WriteBlock* stage = nullptr;
};

// A problem at a line that makes the run trouble.
void reportTrouble(PatchCheck& check, std::uint64_t line, std::size_t column,
                   const char* text, const char* detail = nullptr);

// Reads the dump from its start, line by line, and keeps the hash of each
// block read (check.lines.hashes).
void checkLines(PatchCheck& check, const PatchOptions& options);

// "DUMP: changed while it was being read; WRITTEN", for a dump whose blocks
// differ from the checked ones; interrupted once a signal stopped the
// reading (what was read then matches less than the whole).
Status changedDump(const DumpSource& dump, const char* written);

// What an ended pass that compares found: the dump changed (as changedDump
// says it), or "DUMP: cannot be read again" for one that could not be
// rewound; ok for a dump read as checked.
Status passEnd(const DumpPass& pass, const char* written);

// What holds for the whole dump, once every line is read: the sizes and
// the end of FILE.
void checkSizes(PatchCheck& check, const PatchOptions& options);

// Says the expectations FILE does not meet, or, when FILE holds what every
// line writes and has the size the dump sets, "FILE already holds what DUMP
// writes (applied before?)" alone.
void settleNotHeld(PatchCheck& check, const PatchOptions& options);

// "FILE already holds what DUMP writes (applied before?); -R undoes it", or
// with -R "... writes with -R (undone before?)".
void reportAlreadyHeld(PatchReport& report, const PatchFile& file,
                       const PatchOptions& options);

// True when the dump asks for nothing: no line writes or expects anything.
bool asksNothing(const PatchTally& tally);

// FILE's size once the dump is written.
std::uint64_t finalSize(const PatchTally& tally, const PatchFile& file);

}  // namespace tavlorn
