// The dump's lines as one run of tavlorn-patch takes them. Pass 1 settles
// how the plain lines read (with or without the character column, and the
// character shown for control bytes); every later reading of a line goes
// through that settled reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/line_parse.h"
#include "patch/dump_hashes.h"
#include "patch/dump_source.h"
#include "patch/hunk_rules.h"
#include "patch/patch_line.h"
#include "patch/patch_options.h"
#include "platform/platform.h"

namespace tavlorn {

// What pass 1 found out.
struct DumpReading {
  bool hexOnly = false;  // plain lines have no character column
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
  const PatchOptions* options = nullptr;
  DumpSource source;
  DumpReading reading;
  ParsedLine parsed;  // the last line read, both ways
  // The blocks as the check pass read them, and whether a look back at
  // earlier lines found them changed.
  DumpHashes hashes;
  bool changed = false;
};

// Starts the lines of a run with these options: no dump open, nothing
// settled, no hashes, nothing changed. The parsed line is not cleared:
// every reading writes it before it reads it.
void startDumpLines(DumpLines& lines, const PatchOptions& options);

// Pass 1: reads the dump from its start and settles lines.reading.
void settleReading(DumpLines& lines);

// The pass reader's current line, by its prefix.
inline PatchLine classifyCurrent(const DumpLines& lines,
                                 const DumpReader& reader) {
  return classifyPatchLine(reader.line, reader.length, lines.options->reverse);
}

// Reads `line`, the current line of `reader`, as the settled reading takes
// it; the bytes stay in lines.parsed until the next read.
LineBytes readLineBytes(DumpLines& lines, const DumpReader& reader,
                        const PatchLine& line);

// For a reading of the whole dump from its start, with `tracker` started
// for it: the bytes the reader's current line writes into FILE in place,
// into b; false for a line that writes nothing. A hunk header moves the
// tracker on; a line of a hunk writes only its bytes in the hunk.
bool takeWrite(DumpLines& lines, const DumpReader& reader, HunkTracker& tracker,
               LineBytes& b);

// Reads the dump again from its start and calls visit(bytes, line number)
// for each writing line with bytes, before line `before` (0: to the end),
// until visit returns false. The pass under way goes on where it was. The
// blocks are compared with the checked ones: a line of a changed block is
// not visited, and lines.changed is set.
template <typename Visit>
void visitWrites(DumpLines& lines, std::uint64_t before, Visit visit) {
  DumpReader& again = lines.source.again;
  platform::Handle handle = lines.source.handle;
  DumpCheck check;
  check.hashes = &lines.hashes;
  again.watch = compareBlock;
  again.watchContext = &check;
  startDumpReader(again, handle);
  std::int64_t resume =
      platform::seekFile(handle, 0, platform::SeekFrom::current);
  platform::seekFile(handle, 0, platform::SeekFrom::begin);
  ParsedLine saved = lines.parsed;
  while (nextDumpLine(again) && (before == 0 || again.number < before)) {
    if (check.changed) break;
    PatchLine line = classifyCurrent(lines, again);
    if (line.role != LineRole::write || again.tooLong) continue;
    LineBytes b = readLineBytes(lines, again, line);
    bool wraps = b.offset + b.count < b.offset;  // refused when checked
    if (b.valid && b.count && !wraps && !visit(b, again.number)) break;
  }
  if (check.changed) lines.changed = true;
  lines.parsed = saved;
  platform::seekFile(handle, resume, platform::SeekFrom::begin);
}

}  // namespace tavlorn
