#include "patch/dump_lines.h"

#include <cstring>

namespace tavlorn {

void startDumpLines(DumpLines& lines) {
  startDumpSource(lines.source);
  // Another dump's settling would read this one's lines its way.
  lines.reading = DumpReading{};
  startDumpHashes(lines.hashes);
  lines.changed = false;
  clearShifts(lines.shifts);
}

PatchLine classifyCurrent(const DumpLines& lines, const DumpReader& reader) {
  PatchLine line =
      classifyPatchLine(reader.line, reader.length, lines.reading.reverse);
  if (!lines.shifts.active) return line;
  if (line.role == LineRole::hunk && line.hunkValid) {
    std::uint64_t by = shiftOf(lines.shifts, reader.number);
    line.hunk.oldSpan.start += by;
    line.hunk.newSpan.start += by;
  } else if (line.role == LineRole::expectSize ||
             line.role == LineRole::setSize) {
    line.size += lines.shifts.sizeBy;
  }
  return line;
}

bool settleReading(DumpLines& lines, const PatchOptions& options) {
  DumpReading& r = lines.reading;
  r = DumpReading{};
  r.reverse = options.reverse;
  r.textCheck = options.textCheck;
  r.pairsAlone = options.columns == DumpColumns::hexOnly;
  DumpPass pass;
  if (!startPass(pass, lines, lines.source.reader, PassWatch::none))
    return false;
  const DumpReader& reader = *pass.reader;
  bool forced = options.columns != DumpColumns::settle;
  std::uint64_t ambiguousLine = 0;
  while (nextPassLine(pass)) {
    // Once the columns and the replacement are known, the rest of the dump
    // can only confirm them; a line that does not is refused in pass 2.
    if ((forced || r.withTextLine || r.hexOnlyLine) && r.replacementKnown)
      break;
    // A NUL byte stands in a dump only as the character shown for control
    // bytes (tavlorn -r may make it that): in a line that is no dump line,
    // it says the dump is no text at all.
    bool nul = std::memchr(reader.line, '\0', reader.length) != nullptr;
    const PatchLine& line = pass.line;
    if (nul && (!line.text || reader.tooLong)) {
      r.nulLine = reader.number;
      break;
    }
    if (!line.text || reader.tooLong) continue;
    parseDumpLine(line.text, line.length, options.textCheck, nullptr,
                  lines.parsed);
    const LineReading& text = lines.parsed.withText;
    const LineReading& hex = lines.parsed.hexOnly;
    if (nul && !text.valid && !hex.valid) {
      r.nulLine = reader.number;
      break;
    }
    bool textOnly = text.valid && (line.diffForm || !hex.valid);
    if (textOnly && text.hasReplacement && !r.replacementKnown) {
      r.replacementKnown = true;
      r.replacement = text.replacement;
    }
    if (line.diffForm) continue;
    std::uint64_t n = reader.number;
    // A line whose character column reads two ways settles nothing: its
    // hex-only reading is one of the two.
    bool textTwoWays = text.problem == LineProblem::ambiguous;
    if (text.valid && !hex.valid && !r.withTextLine) r.withTextLine = n;
    if (hex.valid && !text.valid && !textTwoWays && !r.hexOnlyLine)
      r.hexOnlyLine = n;
    // Both readings take their bytes from the front of the same pairs, so
    // they differ exactly when their counts do.
    bool twoWays = text.valid ? hex.count != text.count : textTwoWays;
    if (hex.valid && twoWays && !ambiguousLine) ambiguousLine = n;
  }
  if (forced) {
    r.hexOnly = options.columns == DumpColumns::hexOnly;
  } else if (r.withTextLine && r.hexOnlyLine) {
    // Reported by pass 2, at the later of the two lines.
    r.hexOnly = r.hexOnlyLine < r.withTextLine;
  } else if (r.hexOnlyLine) {
    r.hexOnly = true;
  } else if (!r.withTextLine) {
    r.ambiguousLine = ambiguousLine;
  }
  endPass(pass, false);
  return true;
}

LineBytes readLineBytes(DumpLines& lines, const DumpReader& reader,
                        const PatchLine& line) {
  const DumpReading& settled = lines.reading;
  const char* known = settled.replacementKnown ? &settled.replacement : nullptr;
  parseDumpLine(line.text, line.length, settled.textCheck, known, lines.parsed);
  bool hexOnly = !line.diffForm && settled.hexOnly;
  if (settled.pairsAlone &&
      !(hexOnly ? lines.parsed.hexOnly : lines.parsed.withText).valid) {
    // --hex-only: whatever the character column shows, even re-encoded,
    // the pairs are the bytes.
    parsePairsAlone(line.text, line.length, lines.parsed);
    hexOnly = false;
  }
  const LineReading& r = hexOnly ? lines.parsed.hexOnly : lines.parsed.withText;
  LineBytes b;
  b.valid = r.valid;
  b.offset = lines.parsed.offset + shiftOf(lines.shifts, reader.number);
  b.count = r.count;
  b.bytes = lines.parsed.bytes;
  b.problem = r.problem;
  b.column = r.column ? writtenColumn(reader, r.column + line.column - 1) : 0;
  return b;
}

bool startPass(DumpPass& pass, DumpLines& lines, DumpReader& reader,
               PassWatch watch, HunkTracker* tracker) {
  pass = DumpPass{};
  pass.lines = &lines;
  pass.reader = &reader;
  pass.tracker = tracker ? tracker : &pass.ownTracker;
  if (!tracker) startHunkTracker(pass.ownTracker, lines.reading.reverse, false);
  pass.compares = watch == PassWatch::compare;
  pass.check.hashes = &lines.hashes;
  platform::Handle handle = lines.source.handle;
  if (platform::seekFile(handle, 0, platform::SeekFrom::begin) != 0) {
    pass.failed = true;
    return false;
  }
  startDumpReader(reader, handle);
  pass.reading = true;
  if (watch == PassWatch::compare) {
    reader.watch = compareBlock;
    reader.watchContext = &pass.check;
  } else if (watch == PassWatch::record) {
    reader.watch = recordBlock;
    reader.watchContext = &lines.hashes;
  }
  return true;
}

bool nextPassLine(DumpPass& pass) {
  if (!pass.reading) return false;
  if (!nextDumpLine(*pass.reader)) return false;
  // The watch saw the block this line is in before the line came.
  if (pass.check.changed) return false;
  pass.line = classifyCurrent(*pass.lines, *pass.reader);
  return true;
}

bool passWrite(DumpPass& pass, LineBytes& b) {
  const PatchLine& line = pass.line;
  HunkTracker& tracker = *pass.tracker;
  if (line.role == LineRole::hunk) {
    takeHunk(tracker, line.hunk);
    return false;
  }
  if (line.role != LineRole::write) return false;
  b = readLineBytes(*pass.lines, *pass.reader, line);
  if (!tracker.started) return true;
  LinePieces pieces = splitLine(tracker, line, b.offset, b.count);
  for (std::size_t i = 0; i < pieces.count; ++i) {
    const LinePiece& p = pieces.piece[i];
    if (p.use != PieceUse::write) continue;
    b.offset = p.offset;
    b.bytes += p.first;
    b.count = p.count;
    return true;
  }
  return false;
}

void endPass(DumpPass& pass, bool readToTheEnd) {
  if (!pass.reading) return;
  pass.reading = false;
  DumpReader& reader = *pass.reader;
  reader.watch = nullptr;
  reader.watchContext = nullptr;
  pass.failed = pass.failed || reader.failed;
  // A read that failed partway saw fewer blocks than were checked: the
  // dump is not the one checked, as far as this pass can tell.
  if (pass.compares)
    pass.changed =
        pass.check.changed || (readToTheEnd && !sameDump(pass.check));
}

}  // namespace tavlorn
