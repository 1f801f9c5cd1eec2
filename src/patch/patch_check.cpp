#include "patch/patch_check.h"

#include <cstring>
#include <string>

#include "dump/settings.h"
#include "io/number_text.h"

namespace tavlorn {

namespace {

// An expectation that FILE does not meet: "FILE does not hold ...", with
// FILE's own name.
void reportNotHeld(PatchCheck& check, std::uint64_t line, const char* text) {
  check.notHeld = true;
  std::string said = std::string(check.file.name) + " " + text;
  reportLine(check.report, line, 0, said.c_str(), nullptr);
}

bool fileHolds(const PatchFile& file, const LineBytes& b) {
  if (!file.exists || b.offset > file.size || file.size - b.offset < b.count)
    return false;
  unsigned char held[maxLineWidth];
  long got = platform::readAt(file.handle, held, b.count, b.offset);
  return got == static_cast<long>(b.count) &&
         std::memcmp(held, b.bytes, b.count) == 0;
}

// Claims the range line n writes. At the first line out of order the lines
// before it are read again to be kept too; bytes written twice are found
// once every line is read (reportOverlaps).
void claim(PatchCheck& check, std::uint64_t start, std::uint64_t end,
           std::uint64_t n) {
  if (addRange(check.ranges, start, end, n) == RangeAdd::added) return;
  WrittenRanges& ranges = check.ranges;
  visitWrites(check.lines, n, [&ranges](const LineBytes& b, std::uint64_t m) {
    replayRange(ranges, b.offset, b.offset + b.count, m);
    return true;
  });
  addRange(check.ranges, start, end, n);
}

// The first writing line before `before` whose bytes meet [start, end).
std::uint64_t earlierWriter(DumpLines& lines, std::uint64_t before,
                            std::uint64_t start, std::uint64_t end) {
  std::uint64_t found = 0;
  visitWrites(lines, before, [&](const LineBytes& b, std::uint64_t n) {
    if (b.offset < end && start < b.offset + b.count) found = n;
    return found == 0;
  });
  return found;
}

void checkWrite(PatchCheck& check, const LineBytes& b, std::uint64_t n) {
  PatchTally& tally = check.tally;
  std::uint64_t end = b.offset + b.count;
  if (end < b.offset) {
    reportTrouble(check, n, 0, "the line reaches past offset 2^64 - 1");
    return;
  }
  if (b.count > 0) claim(check, b.offset, end, n);
  ++tally.writeLines;
  tally.writeBytes += b.count;
  if (check.stage && !check.trouble && !check.notHeld &&
      !addToBlock(*check.stage, b.offset, b.bytes, b.count)) {
    // The staged file goes: say why FILE is not there, not how far it got.
    check.trouble = true;
    reportCreateFailure(check.report, check.file.name, check.stage->error);
  }
  if (end > tally.writeEnd) tally.writeEnd = end;
  if (check.file.exists && end > check.file.size && !tally.firstPastEnd)
    tally.firstPastEnd = n;
  if (check.lines.options->check && !check.notHeld && !fileHolds(check.file, b))
    reportNotHeld(check, n, "does not hold these bytes yet");
}

void checkSizeLine(PatchCheck& check, const PatchLine& line, std::uint64_t n) {
  PatchTally& tally = check.tally;
  bool sets = line.role == LineRole::setSize;
  bool& seen = sets ? tally.setsSize : tally.expectsSize;
  if (seen) {
    reportTrouble(check, n, 0,
                  sets ? "a second line that sets the size"
                       : "a second line that expects a size");
    return;
  }
  seen = true;
  (sets ? tally.newSize : tally.oldSize) = line.size;
  (sets ? tally.setSizeLine : tally.expectSizeLine) = n;
}

// A line that the settled reading cannot take; where the other reading
// could, the dump mixes lines with and without the character column.
void reportInvalid(PatchCheck& check, const PatchLine& line, const LineBytes& b,
                   std::uint64_t n) {
  const ParsedLine& p = check.lines.parsed;
  const DumpReading& reading = check.lines.reading;
  bool other =
      !line.diffForm && (reading.hexOnly ? p.withText.valid : p.hexOnly.valid);
  std::uint64_t settledBy =
      reading.hexOnly ? reading.hexOnlyLine : reading.withTextLine;
  // A character column that reads two ways is a problem of its own, even
  // where the line would read without one.
  if (!other || !settledBy || b.problem == LineProblem::ambiguous) {
    reportTrouble(check, n, b.column, lineProblemText(b.problem));
    return;
  }
  char number[numberTextSize];
  numberText(number, settledBy, false);
  std::string detail = std::string("(line ") + number +
                       (reading.hexOnly ? " has none)" : " has one)");
  reportTrouble(check, n, 0,
                reading.hexOnly ? "line with the character column"
                                : "line without the character column",
                detail.c_str());
}

// The lines that write bytes an earlier line writes too, the first of them
// with the earlier line, read again.
void reportOverlaps(PatchCheck& check) {
  Overlaps overlaps;
  if (!findOverlaps(check.ranges, overlaps)) {
    std::string text = "cannot be checked: no room for a scratch file";
    if (check.ranges.error)
      text += std::string(": ") + platform::errorText(check.ranges.error);
    reportFile(check.report, check.report.dumpName, text.c_str());
    check.trouble = true;
    return;
  }
  for (std::size_t i = 0; i < overlaps.kept; ++i) {
    const RangeRecord& r = overlaps.first[i];
    char other[numberTextSize];
    numberText(other, earlierWriter(check.lines, r.line, r.start, r.end),
               false);
    std::string detail = std::string("(so does line ") + other + ")";
    reportTrouble(check, r.line, 0, "writes bytes that another line writes too",
                  detail.c_str());
  }
  countHidden(check.report, overlaps.count - overlaps.kept);
  if (overlaps.count > 0) check.trouble = true;
}

}  // namespace

void reportTrouble(PatchCheck& check, std::uint64_t line, std::size_t column,
                   const char* text, const char* detail) {
  check.trouble = true;
  reportLine(check.report, line, column, text, detail);
}

void reportChangedDump(PatchReport& report, const char* written) {
  std::string text = std::string("changed while it was being read; ") + written;
  reportFile(report, report.dumpName, text.c_str());
}

void checkLines(PatchCheck& check) {
  DumpReader& reader = check.lines.source.reader;
  reader.watch = recordBlock;
  reader.watchContext = &check.lines.hashes;
  while (!platform::interruption() && nextDumpLine(reader)) {
    std::uint64_t n = reader.number;
    if (reader.tooLong) {
      reportTrouble(check, n, 0, "line too long for a dump line");
      continue;
    }
    PatchLine line = classifyCurrent(check.lines, reader);
    switch (line.role) {
      case LineRole::nothing:
        continue;
      case LineRole::badSize:
        reportTrouble(check, n, writtenColumn(reader, line.column),
                      "not a size line (-size N or +size N)");
        continue;
      case LineRole::expectSize:
      case LineRole::setSize:
        checkSizeLine(check, line, n);
        continue;
      case LineRole::write:
      case LineRole::expect:
        break;
    }
    LineBytes b = readLineBytes(check.lines, reader, line);
    if (!b.valid) {
      reportInvalid(check, line, b, n);
      continue;
    }
    if (line.role == LineRole::write) {
      checkWrite(check, b, n);
      continue;
    }
    ++check.tally.expectLines;
    if (!check.lines.options->check && !fileHolds(check.file, b)) {
      reportNotHeld(check, n, "does not hold the bytes this line expects");
    }
  }
  reader.watch = nullptr;
  reportOverlaps(check);
  if (reader.failed)
    reportFile(check.report, check.report.dumpName,
               "cannot be read to its end");
  if (check.lines.changed || check.lines.hashes.failed) {
    if (check.lines.changed)
      reportChangedDump(check.report, "nothing was written");
    else
      reportFile(check.report, check.report.dumpName,
                 "cannot be checked: no room for a scratch file");
    check.trouble = true;
  }
  check.trouble = check.trouble || reader.failed;
}

void checkSizes(PatchCheck& check) {
  const PatchTally& tally = check.tally;
  const PatchFile& file = check.file;
  const PatchOptions& options = *check.lines.options;
  // A FILE that does not exist has the size 0 (a diff from an empty file).
  std::uint64_t held = file.exists ? file.size : 0;
  if (tally.expectsSize && !options.check && held != tally.oldSize)
    reportNotHeld(check, tally.expectSizeLine,
                  "does not have the size this line expects");
  if (tally.setsSize) {
    if (tally.writeEnd > tally.newSize)
      reportTrouble(check, tally.setSizeLine, 0,
                    "a line writes past the size that this line sets");
    if (options.check && (!file.exists || file.size != tally.newSize))
      reportNotHeld(check, tally.setSizeLine, "does not have this size yet");
    return;
  }
  if (file.exists && tally.firstPastEnd && !options.grow) {
    if (options.check) {
      reportNotHeld(check, tally.firstPastEnd, "ends before this line");
    } else {
      std::string text = std::string("reaches past the end of ") + file.name +
                         " (--grow lets it grow)";
      reportTrouble(check, tally.firstPastEnd, 0, text.c_str());
    }
  }
}

bool asksNothing(const PatchTally& tally) {
  return tally.writeLines == 0 && tally.expectLines == 0 && !tally.setsSize &&
         !tally.expectsSize;
}

std::uint64_t finalSize(const PatchTally& tally, const PatchFile& file) {
  if (tally.setsSize) return tally.newSize;
  if (!file.exists) return tally.writeEnd;
  return tally.writeEnd > file.size ? tally.writeEnd : file.size;
}

}  // namespace tavlorn
