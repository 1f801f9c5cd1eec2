#include "patch/dump_lines.h"

#include <cstring>

namespace tavlorn {

void startDumpLines(DumpLines& lines, const PatchOptions& options) {
  lines.options = &options;
  startDumpSource(lines.source);
  // Another dump's settling would read this one's lines its way.
  lines.reading = DumpReading{};
  startDumpHashes(lines.hashes);
  lines.changed = false;
}

void settleReading(DumpLines& lines) {
  DumpReading& r = lines.reading;
  const PatchOptions& options = *lines.options;
  DumpReader& reader = lines.source.reader;
  bool forced = options.columns != DumpColumns::settle;
  std::uint64_t ambiguousLine = 0;
  while (nextDumpLine(reader)) {
    // Once the columns and the replacement are known, the rest of the dump
    // can only confirm them; a line that does not is refused in pass 2.
    if ((forced || r.withTextLine || r.hexOnlyLine) && r.replacementKnown)
      break;
    // A NUL byte stands in a dump only as the character shown for control
    // bytes (tavlorn -r may make it that): in a line that is no dump line,
    // it says the dump is no text at all.
    bool nul = std::memchr(reader.line, '\0', reader.length) != nullptr;
    PatchLine line = classifyCurrent(lines, reader);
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
}

LineBytes readLineBytes(DumpLines& lines, const DumpReader& reader,
                        const PatchLine& line) {
  const DumpReading& settled = lines.reading;
  const char* known = settled.replacementKnown ? &settled.replacement : nullptr;
  parseDumpLine(line.text, line.length, lines.options->textCheck, known,
                lines.parsed);
  bool hexOnly = !line.diffForm && settled.hexOnly;
  if (lines.options->columns == DumpColumns::hexOnly &&
      !(hexOnly ? lines.parsed.hexOnly : lines.parsed.withText).valid) {
    // --hex-only: whatever the character column shows, even re-encoded,
    // the pairs are the bytes.
    parsePairsAlone(line.text, line.length, lines.parsed);
    hexOnly = false;
  }
  const LineReading& r = hexOnly ? lines.parsed.hexOnly : lines.parsed.withText;
  LineBytes b;
  b.valid = r.valid;
  b.offset = lines.parsed.offset;
  b.count = r.count;
  b.bytes = lines.parsed.bytes;
  b.problem = r.problem;
  b.column = r.column ? writtenColumn(reader, r.column + line.column - 1) : 0;
  return b;
}

bool takeWrite(DumpLines& lines, const DumpReader& reader, HunkTracker& tracker,
               LineBytes& b) {
  PatchLine line = classifyCurrent(lines, reader);
  if (line.role == LineRole::hunk) {
    takeHunk(tracker, line.hunk);
    return false;
  }
  if (line.role != LineRole::write) return false;
  b = readLineBytes(lines, reader, line);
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

}  // namespace tavlorn
