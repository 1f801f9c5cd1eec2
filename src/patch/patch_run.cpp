#include "patch/patch_run.h"

#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "dump/dump_reader.h"
#include "dump/line_parse.h"
#include "io/channels.h"
#include "patch/patch_line.h"
#include "patch/patch_report.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

// A dump line as the settled reading gives it.
struct LineBytes {
  bool valid = false;
  std::uint64_t offset = 0;
  std::size_t count = 0;
  const unsigned char* bytes = nullptr;
  LineProblem problem = LineProblem::none;
  std::size_t column = 0;
};

struct Patch {
  const PatchOptions* options = nullptr;
  PatchReport report;
  platform::Handle dump = platform::noHandle;
  DumpReader reader;
  ParsedLine parsed;

  // FILE as it is before anything is written.
  bool exists = false;
  platform::Handle file = platform::noHandle;
  std::uint64_t size = 0;

  // Settled in pass 1.
  bool hexOnly = false;
  std::uint64_t withTextLine = 0, hexOnlyLine = 0;  // the first of each
  bool replacementKnown = false;
  char replacement = '\0';

  // Gathered in pass 2.
  // While the writing lines come in order of offset, as every dump and diff
  // the tools make does, no line can meet an earlier one past the end of the
  // last, and nothing else is kept. The first line out of order starts the
  // map of what the lines before it wrote.
  bool inOrder = true;
  std::uint64_t inOrderEnd = 0;
  std::map<std::uint64_t, std::uint64_t> written;  // start -> end, merged
  std::uint64_t writeEnd = 0;
  std::uint64_t writeLines = 0, writeBytes = 0;
  bool setsSize = false, expectsSize = false;
  std::uint64_t newSize = 0, oldSize = 0;
  std::uint64_t setSizeLine = 0, expectSizeLine = 0;
  std::uint64_t firstPastEnd = 0;  // first line reaching past FILE's end
  bool trouble = false;
  bool notHeld = false;

  // A new FILE is written while pass 2 reads the dump, under a temporary
  // name that only becomes FILE once everything held.
  platform::Handle stage = platform::noHandle;
  std::string stageName;
};

// Large enough to hold a big dump's reader; one per run.
Patch patch;

void trouble(std::uint64_t line, std::size_t column, const char* text,
             const char* detail = nullptr) {
  patch.trouble = true;
  reportLine(patch.report, line, column, text, detail);
}

// An expectation that FILE does not meet: "FILE does not hold ...", with
// FILE's own name.
void notHeld(std::uint64_t line, const char* text) {
  patch.notHeld = true;
  std::string said = std::string(patch.options->file) + " " + text;
  reportLine(patch.report, line, 0, said.c_str(), nullptr);
}

bool rewindDump() {
  if (platform::seekFile(patch.dump, 0, platform::SeekFrom::begin) != 0)
    return false;
  startDumpReader(patch.reader, patch.dump);
  return true;
}

// Standard input cannot be read twice: it goes to a scratch file first.
bool openDump(const char* name) {
  if (std::strcmp(name, "-") != 0)
    return platform::openForReading(name, &patch.dump);
  platform::Handle in = platform::standardInput();
  std::uint64_t size;
  if (in != platform::noHandle && platform::sizeOf(in, &size) &&
      platform::seekFile(in, 0, platform::SeekFrom::current) == 0) {
    patch.dump = in;
    return true;
  }
  if (in == platform::noHandle || !platform::createScratch(&patch.dump))
    return false;
  static char block[64 * 1024];
  std::uint64_t at = 0;
  for (;;) {
    long got = platform::readSome(in, block, sizeof block);
    if (got < 0) return false;
    if (got == 0) return true;
    std::size_t n = static_cast<std::size_t>(got);
    if (platform::writeAt(patch.dump, block, n, at) != n) return false;
    at += static_cast<std::uint64_t>(got);
  }
}

// Reads the current line as the settled reading takes it.
LineBytes readLine(const PatchLine& line) {
  const char* known = patch.replacementKnown ? &patch.replacement : nullptr;
  parseDumpLine(line.text, line.length, patch.options->textCheck, known,
                patch.parsed);
  const LineReading& r = !line.diffForm && patch.hexOnly
                             ? patch.parsed.hexOnly
                             : patch.parsed.withText;
  LineBytes b;
  b.valid = r.valid;
  b.offset = patch.parsed.offset;
  b.count = r.count;
  b.bytes = patch.parsed.bytes;
  b.problem = r.problem;
  b.column =
      r.column ? writtenColumn(patch.reader, r.column + line.column - 1) : 0;
  return b;
}

// Pass 1: which reading the plain lines take, and the replacement.
void settle() {
  std::uint64_t& withTextLine = patch.withTextLine;
  std::uint64_t& hexOnlyLine = patch.hexOnlyLine;
  std::uint64_t ambiguousLine = 0;
  bool forced = patch.options->columns != DumpColumns::settle;
  while (nextDumpLine(patch.reader)) {
    // Once the columns and the replacement are known, the rest of the dump
    // can only confirm them; a line that does not is refused in pass 2.
    if ((forced || withTextLine || hexOnlyLine) && patch.replacementKnown)
      break;
    PatchLine line = classifyPatchLine(patch.reader.line, patch.reader.length,
                                       patch.options->reverse);
    if (!line.text || patch.reader.tooLong) continue;
    parseDumpLine(line.text, line.length, patch.options->textCheck, nullptr,
                  patch.parsed);
    const LineReading& text = patch.parsed.withText;
    const LineReading& hex = patch.parsed.hexOnly;
    bool textOnly = text.valid && (line.diffForm || !hex.valid);
    if (textOnly && text.hasReplacement && !patch.replacementKnown) {
      patch.replacementKnown = true;
      patch.replacement = text.replacement;
    }
    if (line.diffForm) continue;
    std::uint64_t n = patch.reader.number;
    if (text.valid && !hex.valid && !withTextLine) withTextLine = n;
    if (hex.valid && !text.valid && !hexOnlyLine) hexOnlyLine = n;
    // Both readings take their bytes from the front of the same pairs, so
    // they differ exactly when their counts do.
    if (hex.valid && text.valid && hex.count != text.count && !ambiguousLine)
      ambiguousLine = n;
  }
  DumpColumns columns = patch.options->columns;
  if (columns != DumpColumns::settle) {
    patch.hexOnly = columns == DumpColumns::hexOnly;
    return;
  }
  if (withTextLine && hexOnlyLine) {
    // Reported by pass 2, at the later of the two lines.
    patch.hexOnly = hexOnlyLine < withTextLine;
    return;
  }
  if (hexOnlyLine) {
    patch.hexOnly = true;
  } else if (!withTextLine && ambiguousLine) {
    trouble(ambiguousLine, 0,
            "reads with and without the character column, as other bytes:",
            "say --hex-only or --with-text");
  }
}

// Adds a range to the map; false when bytes of it are in the map already.
bool addToMap(std::uint64_t start, std::uint64_t end) {
  auto next = patch.written.upper_bound(start);
  if (next != patch.written.end() && next->first < end) return false;
  if (next != patch.written.begin()) {
    auto before = std::prev(next);
    if (before->second > start) return false;
    if (before->second == start) {
      before->second = end;
      if (next != patch.written.end() && next->first == end) {
        before->second = next->second;
        patch.written.erase(next);
      }
      return true;
    }
  }
  if (next != patch.written.end() && next->first == end) {
    std::uint64_t last = next->second;
    patch.written.erase(next);
    patch.written[start] = last;
    return true;
  }
  patch.written[start] = end;
  return true;
}

// Reads the dump again from its start and calls visit(bytes, line number)
// for each writing line with bytes, before line `before` (0: to the end),
// until visit returns false. The reading of the dump goes on where it was.
template <typename Visit>
void visitWrites(std::uint64_t before, Visit visit) {
  DumpReader& r = patch.reader;
  static DumpReader again;
  startDumpReader(again, r.handle);
  std::int64_t resume =
      platform::seekFile(r.handle, 0, platform::SeekFrom::current);
  platform::seekFile(r.handle, 0, platform::SeekFrom::begin);
  ParsedLine saved = patch.parsed;
  while (nextDumpLine(again) && (before == 0 || again.number < before)) {
    PatchLine line =
        classifyPatchLine(again.line, again.length, patch.options->reverse);
    if (line.role != LineRole::write || again.tooLong) continue;
    LineBytes b = readLine(line);
    bool wraps = b.offset + b.count < b.offset;  // refused when checked
    if (b.valid && b.count && !wraps && !visit(b, again.number)) break;
  }
  patch.parsed = saved;
  platform::seekFile(r.handle, resume, platform::SeekFrom::begin);
}

// Adds the range line n writes; false when bytes of it are written already.
bool addWritten(std::uint64_t start, std::uint64_t end, std::uint64_t n) {
  if (patch.inOrder) {
    if (start >= patch.inOrderEnd) {
      patch.inOrderEnd = end;
      return true;
    }
    patch.inOrder = false;
    visitWrites(n, [](const LineBytes& b, std::uint64_t) {
      addToMap(b.offset, b.offset + b.count);
      return true;
    });
  }
  return addToMap(start, end);
}

// The first writing line before `before` whose bytes meet [start, end).
std::uint64_t earlierWriter(std::uint64_t before, std::uint64_t start,
                            std::uint64_t end) {
  std::uint64_t found = 0;
  visitWrites(before, [&](const LineBytes& b, std::uint64_t n) {
    if (b.offset < end && start < b.offset + b.count) found = n;
    return found == 0;
  });
  return found;
}

// Writes go through one block: lines that follow each other go out
// together. The block keeps where each of its lines ends, so that a write
// failing partway tells how far the file got and which lines it holds whole.
constexpr std::size_t blockSize = 64 * 1024;
struct WriteBlock {
  unsigned char bytes[blockSize];
  std::uint32_t lineEnds[blockSize];  // from the block's start
  std::size_t used = 0, lines = 0;
  std::uint64_t start = 0;
  std::uint64_t linesWritten = 0;  // whole lines written by earlier blocks
  std::uint64_t reached = 0;       // where a failed write stopped
};
WriteBlock block;

void startBlocks() {
  block.used = block.lines = 0;
  block.linesWritten = 0;
}

bool flushBlock(platform::Handle target) {
  std::size_t done = block.used ? platform::writeAt(target, block.bytes,
                                                    block.used, block.start)
                                : 0;
  bool ok = done == block.used;
  std::size_t whole = block.lines;
  if (!ok) {
    // The last line ends at block.used, past done: the scan stops in time.
    whole = 0;
    while (block.lineEnds[whole] <= done) ++whole;
    block.reached = block.start + done;
  }
  block.linesWritten += whole;
  block.start += block.used;
  block.used = block.lines = 0;
  return ok;
}

bool addToBlock(platform::Handle target, const LineBytes& b) {
  if (block.lines > 0 &&
      (block.start + block.used != b.offset ||
       block.used + b.count > blockSize || block.lines == blockSize)) {
    if (!flushBlock(target)) return false;
  }
  if (block.lines == 0) block.start = b.offset;
  std::memcpy(block.bytes + block.used, b.bytes, b.count);
  block.used += b.count;
  block.lineEnds[block.lines++] = static_cast<std::uint32_t>(block.used);
  return true;
}

void reportWriteFailure(std::uint64_t reached, std::uint64_t lines) {
  char at[24], count[24];
  numberText(at, reached, true);
  numberText(count, lines, false);
  std::string text = std::string("writing failed at offset ") + at + " after " +
                     count + " lines";
  reportFile(patch.report, patch.options->file, text.c_str());
}

// The bytes went out but may not have reached the disk.
void reportFlushFailure() {
  reportFile(patch.report, patch.options->file,
             "flushing to the disk failed; the data may not be all there");
}

bool fileHolds(const LineBytes& b) {
  if (!patch.exists || b.offset > patch.size || patch.size - b.offset < b.count)
    return false;
  unsigned char held[maxLineWidth];
  long got = platform::readAt(patch.file, held, b.count, b.offset);
  return got == static_cast<long>(b.count) &&
         std::memcmp(held, b.bytes, b.count) == 0;
}

void checkWrite(const LineBytes& b, std::uint64_t n) {
  std::uint64_t end = b.offset + b.count;
  if (end < b.offset) {
    trouble(n, 0, "the line reaches past offset 2^64 - 1");
    return;
  }
  if (b.count > 0 && !addWritten(b.offset, end, n)) {
    char other[24];
    numberText(other, earlierWriter(n, b.offset, end), false);
    std::string detail = std::string("(so does line ") + other + ")";
    trouble(n, 0, "writes bytes that another line writes too", detail.c_str());
  }
  ++patch.writeLines;
  patch.writeBytes += b.count;
  if (patch.stage != platform::noHandle && !patch.trouble && !patch.notHeld) {
    if (!addToBlock(patch.stage, b)) {
      patch.trouble = true;
      reportWriteFailure(block.reached, block.linesWritten);
    }
  }
  if (end > patch.writeEnd) patch.writeEnd = end;
  if (patch.exists && end > patch.size && !patch.firstPastEnd)
    patch.firstPastEnd = n;
  if (patch.options->check && !patch.notHeld && !fileHolds(b))
    notHeld(n, "does not hold these bytes yet");
}

void checkSizeLine(const PatchLine& line, std::uint64_t n) {
  bool sets = line.role == LineRole::setSize;
  bool& seen = sets ? patch.setsSize : patch.expectsSize;
  if (seen) {
    trouble(n, 0,
            sets ? "a second line that sets the size"
                 : "a second line that expects a size");
    return;
  }
  seen = true;
  (sets ? patch.newSize : patch.oldSize) = line.size;
  (sets ? patch.setSizeLine : patch.expectSizeLine) = n;
}

// A line that the settled reading cannot take; where the other reading
// could, the dump mixes lines with and without the character column.
void reportInvalid(const PatchLine& line, const LineBytes& b, std::uint64_t n) {
  const ParsedLine& p = patch.parsed;
  bool other =
      !line.diffForm && (patch.hexOnly ? p.withText.valid : p.hexOnly.valid);
  std::uint64_t settledBy =
      patch.hexOnly ? patch.hexOnlyLine : patch.withTextLine;
  if (!other || !settledBy) {
    trouble(n, b.column, lineProblemText(b.problem));
    return;
  }
  char number[24];
  numberText(number, settledBy, false);
  std::string detail = std::string("(line ") + number +
                       (patch.hexOnly ? " has none)" : " has one)");
  trouble(n, 0,
          patch.hexOnly ? "line with the character column"
                        : "line without the character column",
          detail.c_str());
}

// Pass 2: every line, every expectation.
void checkLines() {
  while (nextDumpLine(patch.reader)) {
    std::uint64_t n = patch.reader.number;
    if (patch.reader.tooLong) {
      trouble(n, 0, "line too long for a dump line");
      continue;
    }
    PatchLine line = classifyPatchLine(patch.reader.line, patch.reader.length,
                                       patch.options->reverse);
    switch (line.role) {
      case LineRole::nothing:
        continue;
      case LineRole::badSize:
        trouble(n, writtenColumn(patch.reader, line.column),
                "not a size line (-size N or +size N)");
        continue;
      case LineRole::expectSize:
      case LineRole::setSize:
        checkSizeLine(line, n);
        continue;
      case LineRole::write:
      case LineRole::expect:
        break;
    }
    LineBytes b = readLine(line);
    if (!b.valid) {
      reportInvalid(line, b, n);
      continue;
    }
    if (line.role == LineRole::write) {
      checkWrite(b, n);
    } else if (!patch.options->check && !fileHolds(b)) {
      notHeld(n, "does not hold the bytes this line expects");
    }
  }
  if (patch.reader.failed)
    reportFile(patch.report, patch.report.dumpName,
               "cannot be read to its end");
  patch.trouble = patch.trouble || patch.reader.failed;
}

// What holds for the whole dump, once every line is read.
void checkSizes() {
  if (patch.expectsSize && !patch.options->check &&
      (!patch.exists || patch.size != patch.oldSize))
    notHeld(patch.expectSizeLine, "does not have the size this line expects");
  if (patch.setsSize) {
    if (patch.writeEnd > patch.newSize)
      trouble(patch.setSizeLine, 0,
              "a line writes past the size that this line sets");
    if (patch.options->check && (!patch.exists || patch.size != patch.newSize))
      notHeld(patch.setSizeLine, "does not have this size yet");
    return;
  }
  if (patch.exists && patch.firstPastEnd && !patch.options->grow) {
    if (patch.options->check) {
      notHeld(patch.firstPastEnd, "ends before this line");
    } else {
      std::string text = std::string("reaches past the end of ") +
                         patch.options->file + " (--grow lets it grow)";
      trouble(patch.firstPastEnd, 0, text.c_str());
    }
  }
}

bool writeLines(platform::Handle target) {
  startBlocks();
  while (nextDumpLine(patch.reader)) {
    PatchLine line = classifyPatchLine(patch.reader.line, patch.reader.length,
                                       patch.options->reverse);
    if (line.role != LineRole::write) continue;
    if (!addToBlock(target, readLine(line))) {
      reportWriteFailure(block.reached, block.linesWritten);
      return false;
    }
  }
  if (!flushBlock(target)) {
    reportWriteFailure(block.reached, block.linesWritten);
    return false;
  }
  if (!platform::flushToDisk(target)) {
    reportFlushFailure();
    return false;
  }
  return true;
}

std::uint64_t finalSize() {
  if (patch.setsSize) return patch.newSize;
  if (!patch.exists) return patch.writeEnd;
  return patch.writeEnd > patch.size ? patch.writeEnd : patch.size;
}

bool applyToExisting() {
  platform::closeFile(patch.file);
  patch.file = platform::noHandle;
  platform::Handle target;
  if (!platform::openForUpdate(patch.options->file, &target)) {
    reportFile(patch.report, patch.options->file, "cannot be opened to write");
    return false;
  }
  std::uint64_t size = finalSize();
  bool ok = size == patch.size || platform::resizeFile(target, size);
  if (!ok) reportWriteFailure(size, 0);
  ok = ok && writeLines(target);
  return platform::closeFile(target) && ok;
}

// A new FILE is written under a temporary name beside it and renamed at the
// end, so that a failure leaves no partial file.
bool openStage() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    patch.stageName = std::string(patch.options->file) + ".tavlorn-patch-" +
                      std::to_string(attempt);
    if (platform::createNew(patch.stageName.c_str(), &patch.stage)) {
      startBlocks();
      return true;
    }
  }
  patch.stage = platform::noHandle;
  reportFile(patch.report, patch.options->file, "cannot be created");
  return false;
}

void dropStage() {
  if (patch.stage == platform::noHandle) return;
  platform::closeFile(patch.stage);
  platform::removeFile(patch.stageName.c_str());
  patch.stage = platform::noHandle;
}

bool finishStage() {
  bool ok = flushBlock(patch.stage);
  if (!ok) reportWriteFailure(block.reached, block.linesWritten);
  if (ok && !platform::resizeFile(patch.stage, finalSize())) {
    reportWriteFailure(finalSize(), block.linesWritten);
    ok = false;
  }
  if (ok && !platform::flushToDisk(patch.stage)) {
    reportFlushFailure();
    ok = false;
  }
  ok = platform::closeFile(patch.stage) && ok;
  if (ok &&
      !platform::renameFile(patch.stageName.c_str(), patch.options->file)) {
    reportFile(patch.report, patch.options->file, "cannot be created");
    ok = false;
  }
  if (!ok) platform::removeFile(patch.stageName.c_str());
  patch.stage = platform::noHandle;
  return ok;
}

void writeRange(std::uint64_t start, std::uint64_t end) {
  char a[24], b[24], n[24];
  writeText(out, "write ");
  writeText(out, numberText(a, start, true));
  writeText(out, " to ");
  writeText(out, numberText(b, end, true));
  writeText(out, " (");
  writeText(out, numberText(n, end - start, false));
  writeText(out, " bytes)\n");
}

// The ranges the lines write, merged where they meet, in order of offset.
void writeRanges() {
  if (!patch.inOrder) {
    for (const auto& range : patch.written)
      writeRange(range.first, range.second);
    return;
  }
  std::uint64_t start = 0, end = 0;
  bool any = false;
  visitWrites(0, [&](const LineBytes& b, std::uint64_t) {
    if (any && b.offset != end) writeRange(start, end);
    if (!any || b.offset != end) start = b.offset;
    end = b.offset + b.count;
    any = true;
    return true;
  });
  if (any) writeRange(start, end);
}

void describe() {
  writeRanges();
  char n[24], bytes[24], size[24];
  writeText(out, numberText(n, patch.writeLines, false));
  writeText(out, " lines, ");
  writeText(out, numberText(bytes, patch.writeBytes, false));
  writeText(out, " bytes into ");
  writeText(out, patch.options->file);
  writeText(out, patch.exists ? "" : " (a new file)");
  writeText(out, ", ");
  writeText(out, numberText(size, finalSize(), false));
  writeText(out, " bytes long after\n");
  flushChannel(out);
}

}  // namespace

PatchExit runPatch(const PatchOptions& options) {
  patch.options = &options;
  patch.report.dumpName = options.dump;
  if (!openDump(options.dump)) {
    reportFile(patch.report, options.dump, "cannot be read");
    return PatchExit::trouble;
  }
  patch.exists = platform::openForReading(options.file, &patch.file) &&
                 platform::sizeOf(patch.file, &patch.size);
  if (!patch.exists && platform::pathExists(options.file)) {
    reportFile(patch.report, options.file, "is not a file that can be read");
    return PatchExit::trouble;
  }
  if (!patch.exists && options.check) {
    reportFile(patch.report, options.file, "does not exist");
    return PatchExit::trouble;
  }

  if (!rewindDump()) return PatchExit::trouble;
  settle();
  if (patch.trouble || !rewindDump()) {
    finishReport(patch.report);
    return PatchExit::trouble;
  }
  bool building = !patch.exists && !options.check && !options.dryRun;
  if (building && !openStage()) return PatchExit::trouble;
  checkLines();
  checkSizes();
  finishReport(patch.report);
  if (patch.trouble || patch.notHeld) {
    dropStage();
    return patch.trouble ? PatchExit::trouble : PatchExit::notHeld;
  }
  if (options.check) return PatchExit::done;
  if (options.dryRun) {
    describe();
    return PatchExit::done;
  }
  bool ok = building ? finishStage() : rewindDump() && applyToExisting();
  finishReport(patch.report);
  return ok ? PatchExit::done : PatchExit::trouble;
}

}  // namespace tavlorn
