#include "patch/patch_check.h"

#include <cstring>
#include <string>

#include "dump/diff_prefix.h"
#include "dump/settings.h"
#include "io/number_text.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

// An expectation that FILE does not meet: "FILE does not hold ...", with
// FILE's own name. The miss kept, or null past those shown: the count of
// those not shown says it.
PatchCheck::Miss* reportNotHeld(PatchCheck& check, std::uint64_t line,
                                const char* text) {
  check.notHeld = true;
  if (check.missCount == maxShownProblems) {
    ++check.missesMore;
    return nullptr;
  }
  PatchCheck::Miss& miss = check.misses[check.missCount++];
  miss = PatchCheck::Miss{line, text, ""};
  return &miss;
}

// Where FILE parts from the bytes a line expects, and of the 16 from there
// those up to the last that differs: ": at 0x1E226 expects 31 2E 33, holds
// 39 2E 39".
void showMismatch(PatchCheck::Miss* miss, const PatchFile& file,
                  std::uint64_t offset, const unsigned char* bytes,
                  std::size_t count) {
  if (!miss) return;
  unsigned char held[maxLineWidth];
  std::size_t have = 0;
  if (file.exists && offset < file.size) {
    std::uint64_t left = file.size - offset;
    std::size_t want = left < count ? static_cast<std::size_t>(left) : count;
    long got = platform::readAt(file.handle, held, want, offset);
    have = got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  std::size_t at = 0;
  while (at < have && at < count && held[at] == bytes[at]) ++at;
  if (at == count) return;
  std::size_t shown = count - at < 16 ? count - at : 16;
  // Up to the last byte that differs among those: the rest holds.
  while (shown > 1 && at + shown <= have &&
         held[at + shown - 1] == bytes[at + shown - 1])
    --shown;
  std::size_t holds = have > at ? have - at : 0;
  if (holds > shown) holds = shown;
  char where[numberTextSize];
  numberText(where, offset + at, true);
  std::string& text = miss->shown;
  text =
      std::string(": at ") + where + " expects " + pairsText(bytes + at, shown);
  if (holds == 0) {
    text += file.exists ? ", holds nothing (it ends there)"
                        : ", holds nothing (it does not exist)";
  } else {
    text += ", holds " + pairsText(held + at, holds);
  }
}

bool fileHolds(const PatchFile& file, const LineBytes& b) {
  return fileHoldsAt(file, b.offset, b.bytes, b.count);
}

// Bytes the dump writes: does FILE hold them already? Asked until the
// first that it does not hold, so a patch of new bytes reads one line more.
void noteWrite(PatchCheck& check, std::uint64_t offset,
               const unsigned char* bytes, std::size_t count) {
  check.writes = true;
  if (check.writesHeld && !fileHoldsAt(check.file, offset, bytes, count))
    check.writesHeld = false;
}

const char* hunkFaultText(HunkFault fault) {
  switch (fault) {
    case HunkFault::none:
      break;
    case HunkFault::backwards:
      return "hunk starts before the hunk before it ends";
    case HunkFault::unequal:
      return "hunk does not follow the one before it: the bytes between "
             "them are not equally many on both sides";
    case HunkFault::incomplete:
      return "hunk's lines do not hold all the bytes it writes";
    case HunkFault::unshown:
      return "hunk's lines do not show every byte it replaces, or the line "
             "where it inserts, on both sides";
  }
  return "";
}

// A hunk header: its place after the hunk before it, and FILE's extent.
void checkHunkHeader(PatchCheck& check, const PatchLine& line,
                     std::uint64_t n) {
  HunkTracker& t = check.hunks;
  if (!t.started && t.outsideLine)
    reportTrouble(check, t.outsideLine, 0,
                  "dump line outside the hunks of a diff of hunks");
  if (!line.hunkValid) {
    reportTrouble(check, n, 1,
                  line.hunkPastTheEnd
                      ? "hunk header reaches past 2^64 - 1, the last offset "
                        "a file can have"
                      : "not a hunk header (@@ -OFFSETh,N +OFFSETh,N @@)");
    // Lines after it belong to no hunk that can be read: still one.
    t.started = true;
    return;
  }
  // The hunk before this one is named by its own header.
  HunkFault ended = endHunks(t);
  if (ended != HunkFault::none)
    reportTrouble(check, check.hunkLine, 0, hunkFaultText(ended));
  HunkFault fault = takeHunk(t, line.hunk);
  if (fault != HunkFault::none)
    reportTrouble(check, n, 0, hunkFaultText(fault));
  check.hunkLine = n;
  check.tally.hunkDiff = true;
  const HunkSpan& held = t.fileHoldsTo ? t.to : t.from;
  std::uint64_t size = check.file.exists ? check.file.size : 0;
  if (held.start + held.length > size && !check.notHeld) {
    std::string text = std::string(check.file.name) + " ends before this hunk";
    check.notHeld = true;
    reportLine(check.report, n, 0, text.c_str(), nullptr);
  }
}

const char* splitFaultText(SplitFault fault) {
  switch (fault) {
    case SplitFault::none:
      break;
    case SplitFault::contextInSpan:
      return "context line holds bytes that its hunk changes";
    case SplitFault::outOfOrder:
      return "line writes bytes of its hunk out of order, or twice";
    case SplitFault::outside:
      return "line's shared bytes lie past the ends of the file";
  }
  return "";
}

// A line of a hunk: what it expects of FILE and what it writes.
void checkHunkBytes(PatchCheck& check, const PatchLine& line,
                    const LineBytes& b, std::uint64_t n) {
  if (!line.diffForm) {
    reportTrouble(check, n, 0, "plain dump line in a diff of hunks");
    return;
  }
  LinePieces pieces = splitLine(check.hunks, line, b.offset, b.count);
  if (pieces.fault != SplitFault::none) {
    reportTrouble(check, n, 0, splitFaultText(pieces.fault));
    return;
  }
  bool writes = false, expects = false;
  for (std::size_t i = 0; i < pieces.count; ++i) {
    const LinePiece& p = pieces.piece[i];
    if (p.use == PieceUse::write) {
      writes = true;
      check.tally.writeBytes += p.count;
      noteWrite(check, p.offset, b.bytes + p.first, p.count);
    } else if (p.use == PieceUse::expect) {
      expects = true;
      if (!check.notHeld &&
          !fileHoldsAt(check.file, p.offset, b.bytes + p.first, p.count))
        showMismatch(
            reportNotHeld(check, n,
                          check.hunks.fileHoldsTo
                              ? "does not hold these bytes yet"
                              : "does not hold the bytes this line expects"),
            check.file, p.offset, b.bytes + p.first, p.count);
    }
  }
  if (writes) ++check.tally.writeLines;
  if (expects) ++check.tally.expectLines;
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

// A writing line; with checkOnly (--check), FILE should hold its bytes.
void checkWrite(PatchCheck& check, const LineBytes& b, std::uint64_t n,
                bool checkOnly) {
  PatchTally& tally = check.tally;
  std::uint64_t end = b.offset + b.count;
  if (end < b.offset) {
    reportTrouble(check, n, 0, "the line reaches past offset 2^64 - 1");
    return;
  }
  if (b.count > 0) claim(check, b.offset, end, n);
  noteWrite(check, b.offset, b.bytes, b.count);
  ++tally.writeLines;
  tally.writeBytes += b.count;
  if (check.stage && !check.trouble && !check.notHeld &&
      !addToBlock(*check.stage, b.offset, b.bytes, b.count)) {
    // The staged file goes: say why FILE is not there, not how far it got.
    check.trouble = true;
    reportStatus(check.report,
                 createFailure(check.file.name, check.stage->error));
  }
  if (end > tally.writeEnd) tally.writeEnd = end;
  if (check.file.exists && end > check.file.size && !tally.firstPastEnd)
    tally.firstPastEnd = n;
  if (checkOnly && !check.notHeld && !fileHolds(check.file, b))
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
  if (b.problem != LineProblem::ambiguous &&
      hasWideCharacters(line.text, line.length)) {
    // Pairs that read well once the column is counted in characters: an
    // editor saved the dump in another encoding. Said once, with the cure.
    ParsedLine alone;
    parsePairsAlone(line.text, line.length, alone);
    if (alone.withText.valid) {
      if (check.reencodedLines++ == 0)
        reportTrouble(check, n, 0,
                      "the character column holds characters of more than "
                      "one byte, as in a dump an editor saved in another "
                      "encoding; --hex-only reads the pairs alone");
      else
        check.trouble = true;
      return;
    }
  }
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
    reportStatus(check.report, check.ranges.status);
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

// The sizes of a diff of hunks: FILE's now, and the one the hunks make.
void checkHunkSizes(PatchCheck& check, std::uint64_t held) {
  PatchTally& tally = check.tally;
  const PatchFile& file = check.file;
  if (check.hunks.fileHoldsTo) {
    if (tally.setsSize && held != tally.newSize)
      reportNotHeld(check, tally.setSizeLine, "does not have this size yet");
    tally.hunkSize = held;
    return;
  }
  if (tally.expectsSize && held != tally.oldSize) {
    // The size the hunks make follows from the wrong one: not held, only.
    reportNotHeld(check, tally.expectSizeLine,
                  "does not have the size this line expects");
    return;
  }
  if (!resultSize(check.hunks, held, tally.hunkSize)) {
    // Only a FILE that misses bytes the hunks take gets here: not held.
    if (!check.notHeld) {
      std::string text = std::string(file.name) + " is shorter than its hunks";
      check.notHeld = true;
      reportLine(check.report, check.hunkLine, 0, text.c_str(), nullptr);
    }
    return;
  }
  if (tally.setsSize && tally.newSize != tally.hunkSize)
    reportTrouble(check, tally.setSizeLine, 0,
                  "the hunks make another size than this line sets");
}

}  // namespace

bool fileHoldsAt(const PatchFile& file, std::uint64_t offset,
                 const unsigned char* bytes, std::size_t count) {
  if (!file.exists || offset > file.size || file.size - offset < count)
    return false;
  unsigned char held[maxLineWidth];
  long got = platform::readAt(file.handle, held, count, offset);
  return got == static_cast<long>(count) &&
         std::memcmp(held, bytes, count) == 0;
}

void reportTrouble(PatchCheck& check, std::uint64_t line, std::size_t column,
                   const char* text, const char* detail) {
  check.trouble = true;
  reportLine(check.report, line, column, text, detail);
}

Status changedDump(const DumpSource& dump, const char* written) {
  // A signal cuts the reading short, and what was read then matches less
  // than the whole: the dump did not change, and the signal is reported.
  if (platform::interruption()) return interruptedStatus();
  return failure(Fault::changed, dump.name,
                 std::string("changed while it was being read; ") + written);
}

Status passEnd(const DumpPass& pass, const char* written) {
  const DumpSource& dump = pass.lines->source;
  if (pass.changed) return changedDump(dump, written);
  if (pass.failed)
    return failure(Fault::cannotRead, dump.name, "cannot be read again");
  return Status{};
}

void checkLines(PatchCheck& check, const PatchOptions& options) {
  startHunkTracker(check.hunks, options.reverse, options.check);
  DumpPass pass;
  bool rewound = startPass(pass, check.lines, check.lines.source.reader,
                           PassWatch::record, &check.hunks);
  const DumpReader& reader = *pass.reader;
  while (!platform::interruption() && nextPassLine(pass)) {
    std::uint64_t n = passLineNumber(pass);
    const PatchLine& line = pass.line;
    // A comment says nothing to the patch, however long it is.
    if (reader.tooLong && line.role != LineRole::nothing) {
      reportTrouble(check, n, 0, "line too long for a dump line");
      continue;
    }
    if (line.diffForm ||
        (line.role != LineRole::nothing && line.role != LineRole::write &&
         line.role != LineRole::expect))
      check.tally.diffLines = true;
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
      case LineRole::hunk:
        checkHunkHeader(check, line, n);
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
    if (check.hunks.started) {
      checkHunkBytes(check, line, b, n);
      continue;
    }
    if (!check.hunks.outsideLine) check.hunks.outsideLine = n;
    if (line.role == LineRole::write) {
      checkWrite(check, b, n, options.check);
      continue;
    }
    ++check.tally.expectLines;
    // With --check FILE is to hold the new side: context lines are on it
    // too, the old side's lines are not.
    bool held = !options.check || line.sign == contextPrefix;
    if (held && !fileHolds(check.file, b)) {
      showMismatch(
          reportNotHeld(check, n, "does not hold the bytes this line expects"),
          check.file, b.offset, b.bytes, b.count);
    }
  }
  endPass(pass, true);
  HunkFault last = endHunks(check.hunks);
  if (last != HunkFault::none)
    reportTrouble(check, check.hunkLine, 0, hunkFaultText(last));
  reportOverlaps(check);
  if (pass.failed)
    reportFile(check.report, check.report.dumpName,
               rewound ? "cannot be read to its end" : "cannot be read again");
  if (check.lines.changed || !ok(check.lines.hashes.status)) {
    reportStatus(check.report,
                 check.lines.changed
                     ? changedDump(check.lines.source, "nothing was written")
                     : check.lines.hashes.status);
    check.trouble = true;
  }
  check.trouble = check.trouble || pass.failed;
}

void checkSizes(PatchCheck& check, const PatchOptions& options) {
  const PatchTally& tally = check.tally;
  const PatchFile& file = check.file;
  // A FILE that does not exist has the size 0 (a diff from an empty file).
  std::uint64_t held = file.exists ? file.size : 0;
  if (tally.hunkDiff) {
    checkHunkSizes(check, held);
    return;
  }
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
  if (tally.hunkDiff) return tally.hunkSize;
  if (tally.setsSize) return tally.newSize;
  if (!file.exists) return tally.writeEnd;
  return tally.writeEnd > file.size ? tally.writeEnd : file.size;
}

void reportAlreadyHeld(PatchReport& report, const PatchFile& file,
                       const PatchOptions& options) {
  std::string said = std::string(file.name) + " already holds what " +
                     report.dumpName + " writes" +
                     (options.reverse ? " with -R (undone before?)"
                                      : " (applied before?); -R undoes it");
  reportText(report, said.c_str());
}

void settleNotHeld(PatchCheck& check, const PatchOptions& options) {
  if (!check.notHeld) return;
  const PatchTally& tally = check.tally;
  const PatchFile& file = check.file;
  bool applied = !check.trouble && !options.check && file.exists &&
                 check.writes && check.writesHeld &&
                 (!tally.setsSize || file.size == tally.newSize);
  if (applied) {
    reportAlreadyHeld(check.report, file, options);
    return;
  }
  for (unsigned i = 0; i < check.missCount; ++i) {
    std::string said = std::string(file.name) + " " + check.misses[i].text +
                       check.misses[i].shown;
    reportLine(check.report, check.misses[i].line, 0, said.c_str(), nullptr);
  }
  check.report.hidden += check.missesMore;
}

}  // namespace tavlorn
