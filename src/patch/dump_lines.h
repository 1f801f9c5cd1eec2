// The dump's lines as one run of tavlorn-patch takes them. Pass 1 settles
// how the plain lines read (with or without the character column, and the
// character shown for control bytes); every later reading of a line goes
// through that settled reading.
//
// Every reading after pass 1 is a DumpPass: it starts at the dump's first
// line, watches each block the reader takes (the check pass keeps the
// block's hash, every later pass compares the block with it before a line
// of it counts), tracks the hunks of a diff of hunks, and hands out the
// lines one by one; its end says whether the dump read whole and as checked.
// The passes (the check, the listing, the journal, the writing in place, the
// rebuilding, and the look back at earlier lines) are its users.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/line_parse.h"
#include "patch/dump_hashes.h"
#include "patch/dump_source.h"
#include "patch/hunk_rules.h"
#include "patch/line_shifts.h"
#include "patch/patch_line.h"
#include "patch/patch_options.h"
#include "platform/platform.h"

namespace tavlorn {

// How the lines read: the options that say it, and what pass 1 found out.
struct DumpReading {
  bool reverse = false;     // -R: "-" and "+" swap roles
  bool textCheck = true;    // the character column is compared with the pairs
  bool pairsAlone = false;  // --hex-only: the pairs are the bytes, always
  bool hexOnly = false;     // plain lines have no character column
  // The first plain line that reads only with, and only without, the
  // character column; 0 for none.
  std::uint64_t withTextLine = 0, hexOnlyLine = 0;
  bool replacementKnown = false;
  char replacement = '\0';
  // A line that reads two ways as other bytes, in a dump where no line
  // settles which way: the dump is refused there. 0 for none.
  std::uint64_t ambiguousLine = 0;
  // The first line that holds a NUL byte, which no dump does; 0 for none.
  std::uint64_t nulLine = 0;
};

// A dump line as the settled reading gives it.
struct LineBytes {
  bool valid = false;
  std::uint64_t offset = 0;
  std::size_t count = 0;
  const unsigned char* bytes = nullptr;
  LineProblem problem = LineProblem::none;
  std::size_t column = 0;  // in the line as written; 0 for none
};

struct DumpLines {
  DumpSource source;
  DumpReading reading;
  ParsedLine parsed;  // the last line read, both ways
  // The blocks as the check pass read them, and whether a look back at
  // earlier lines found them changed.
  DumpHashes hashes;
  bool changed = false;
  // Where --relocate moved the lines; readLineBytes and nextPassLine give
  // every line moved.
  LineShifts shifts;
};

// Starts the lines of a run: no dump open, nothing settled, no hashes,
// nothing changed. The parsed line is not cleared: every reading writes it
// before it reads it.
void startDumpLines(DumpLines& lines);

// Pass 1: reads the dump from its start and settles lines.reading, from the
// options and what the lines show; false when the dump cannot be rewound.
bool settleReading(DumpLines& lines, const PatchOptions& options);

// The reader's current line, by its prefix, its hunk header and size moved
// where --relocate moved them.
PatchLine classifyCurrent(const DumpLines& lines, const DumpReader& reader);

// Reads `line`, the current line of `reader`, as the settled reading takes
// it; the bytes stay in lines.parsed until the next read.
LineBytes readLineBytes(DumpLines& lines, const DumpReader& reader,
                        const PatchLine& line);

// How a pass watches the blocks it reads.
enum class PassWatch {
  none,     // pass 1, before anything is kept
  record,   // the check pass: each block's hash is kept
  compare,  // every later pass: each block is compared with the kept hash
};

// One reading of the dump from its first line.
struct DumpPass {
  DumpLines* lines = nullptr;
  DumpReader* reader = nullptr;
  HunkTracker* tracker = nullptr;  // the pass's own, or the check's
  HunkTracker ownTracker;
  DumpCheck check;  // compare: what the blocks read so far showed
  PatchLine line;   // the current line, by its prefix
  bool compares = false;
  bool reading = false;  // rewound, and not ended yet
  bool changed = false;  // ended: a block differs, or blocks are missing
  bool failed = false;   // ended: the dump could not be read to its end
};

// Starts a reading by `reader` (the pass reader, or the look back at earlier
// lines), rewound to the dump's first line; false, the pass ended and
// failed, when the dump cannot be rewound. The hunks are tracked in the
// pass's own tracker, or in `tracker` when one is given (the check's, which
// checks each header as it takes it).
bool startPass(DumpPass& pass, DumpLines& lines, DumpReader& reader,
               PassWatch watch, HunkTracker* tracker = nullptr);

// The next line into pass.line; false at the end of the dump, after a
// failed read, or, when the pass compares, once a block differs from the
// checked one (no line of such a block is handed out).
bool nextPassLine(DumpPass& pass);

// The line number of the current line, from 1.
inline std::uint64_t passLineNumber(const DumpPass& pass) {
  return pass.reader->number;
}

// For a pass that reads the whole dump: the bytes the current line writes
// into FILE in place, into b; false for a line that writes nothing. A hunk
// header moves the pass's tracker on; a line of a hunk writes only its
// bytes in the hunk.
bool passWrite(DumpPass& pass, LineBytes& b);

// Ends the reading, however it stopped: the block watch is let go, and
// pass.changed and pass.failed say what the reading found. A pass that
// compares and read to the end sees a dump with fewer blocks than the
// checked one (also one whose read failed) as changed; one that stopped
// early is judged on the blocks it read.
void endPass(DumpPass& pass, bool readToTheEnd);

// Reads the dump again from its start and calls visit(bytes, line number)
// for each writing line with bytes, before line `before` (0: to the end),
// until visit returns false. The pass under way goes on where it was. The
// blocks are compared with the checked ones: a line of a changed block is
// not visited, and lines.changed is set.
template <typename Visit>
void visitWrites(DumpLines& lines, std::uint64_t before, Visit visit) {
  platform::Handle handle = lines.source.handle;
  std::int64_t resume =
      platform::seekFile(handle, 0, platform::SeekFrom::current);
  ParsedLine saved = lines.parsed;
  DumpPass pass;
  if (startPass(pass, lines, lines.source.again, PassWatch::compare)) {
    while (nextPassLine(pass) &&
           (before == 0 || passLineNumber(pass) < before)) {
      if (pass.line.role != LineRole::write || pass.reader->tooLong) continue;
      LineBytes b = readLineBytes(lines, *pass.reader, pass.line);
      bool wraps = b.offset + b.count < b.offset;  // refused when checked
      if (b.valid && b.count && !wraps && !visit(b, passLineNumber(pass)))
        break;
    }
  }
  endPass(pass, false);
  // A look back that cannot read what the check read is a dump that
  // changed under it.
  if (pass.changed || pass.failed) lines.changed = true;
  lines.parsed = saved;
  platform::seekFile(handle, resume, platform::SeekFrom::begin);
}

}  // namespace tavlorn
