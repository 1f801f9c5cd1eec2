#include "find/find_scan.h"

#include <cstring>

#include "io/channels.h"

namespace tavlorn {

namespace {

constexpr std::uint64_t none = ~std::uint64_t{0};

std::uint64_t lesser(std::uint64_t a, std::uint64_t b) { return a < b ? a : b; }

// What one file's search is at: the buffer holds the file's bytes from
// bufStart to bufEnd.
struct Pass {
  FindScan& scan;
  const PatternSet& set;
  const FindOptions& options;
  platform::Handle handle;
  const char* name;
  ScanResult result;
  bool searching = true;
  std::uint64_t end = 0;  // hits end at or before this offset
  std::uint64_t bufStart = 0, bufEnd = 0;
  std::uint64_t next[maxPatterns];  // the next start to test, per pattern
};

HeldBytes heldBy(const Pass& pass) {
  return HeldBytes{pass.scan.buffer, pass.bufStart, pass.bufEnd};
}

// One hit, to the sink; false once the search is to stop.
bool takeHit(Pass& pass, const Hit& hit) {
  ++pass.result.hits;
  if (!sinkHit(pass.scan.sink, hit, heldBy(pass))) return false;
  if (pass.options.limited && pass.result.hits >= pass.options.maxCount)
    pass.searching = false;
  if (sinkStopped(pass.scan.sink)) {
    pass.result.outputStopped = true;
    pass.searching = false;
  }
  return pass.searching;
}

// The hits of every pattern in one pass while the multi-pattern search
// holds; false once the search is to stop. Where it gives up, each
// pattern's own search takes the rest of the block: from[k] moves on.
bool searchAllAtOnce(Pass& pass, std::size_t* from, const std::size_t* limit) {
  MultiSearch& multi = pass.scan.multiSearch;
  startMulti(multi, pass.scan.multi, pass.set.patterns, pass.set.count,
             pass.scan.buffer, from, limit);
  std::size_t start, k;
  while (nextMulti(multi, start, k)) {
    Hit hit;
    hit.offset = pass.bufStart + start;
    hit.pattern = static_cast<std::uint32_t>(k);
    if (!takeHit(pass, hit)) return false;
  }
  for (std::size_t j = 0; j < pass.set.count; ++j) {
    if (!multi.gaveUp)
      from[j] = limit[j];
    else if (from[j] < multi.at)
      from[j] = multi.at;
  }
  return true;
}

// Every start whose pattern ends within what the buffer holds (and within
// the range), in file order across the patterns. Until the last block, all
// patterns stop at the same start, the one the longest still has the bytes
// for: a shorter one's later hits wait for the next block, so that none
// comes before a longer one's hit at an earlier offset.
void searchBlock(Pass& pass, bool last) {
  std::uint64_t avail = lesser(pass.bufEnd, pass.end);
  if (pass.bufEnd >= pass.end) last = true;
  std::size_t count = pass.set.count;
  std::size_t head[maxPatterns], from[maxPatterns], limit[maxPatterns];
  const unsigned char* data = pass.scan.buffer;
  PatternSearch* searches = pass.scan.searches;
  std::size_t held = static_cast<std::size_t>(pass.bufEnd - pass.bufStart);
  pass.scan.counts.ready = false;
  std::uint64_t common = none;
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t length = pass.set.lengths[k];
    std::uint64_t stop = avail >= length ? avail - length + 1 : 0;
    common = lesser(common, stop);
  }
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t length = pass.set.lengths[k];
    std::uint64_t stop = avail >= length ? avail - length + 1 : 0;
    if (!last) stop = common;
    if (stop < pass.next[k]) stop = pass.next[k];
    limit[k] = static_cast<std::size_t>(stop - pass.bufStart);
    from[k] = static_cast<std::size_t>(pass.next[k] - pass.bufStart);
    pass.next[k] = stop;
  }
  if (pass.scan.multi.usable && !searchAllAtOnce(pass, from, limit)) return;
  for (std::size_t k = 0; k < count; ++k) {
    startBlockSearch(searches[k], data, from[k], limit[k]);
    head[k] = nextHit(searches[k], pass.scan.counts, held);
  }
  for (;;) {
    std::size_t best = count;
    for (std::size_t k = 0; k < count; ++k)
      if (head[k] < limit[k] && (best == count || head[k] < head[best]))
        best = k;
    if (best == count) return;
    Hit hit;
    hit.offset = pass.bufStart + head[best];
    hit.pattern = static_cast<std::uint32_t>(best);
    if (!takeHit(pass, hit)) return;
    head[best] = nextHit(searches[best], pass.scan.counts, held);
  }
}

// Moves to `at` bytes from where the handle stands: a seek, or for a
// stream, reading past them. False on a read error.
bool skipTo(Pass& pass, std::uint64_t at) {
  if (at == 0) return true;
  if (at < static_cast<std::uint64_t>(INT64_MAX) &&
      platform::seekFile(pass.handle, static_cast<std::int64_t>(at),
                         platform::SeekFrom::current) >= 0)
    return true;
  for (std::uint64_t done = 0; done < at;) {
    std::size_t n =
        static_cast<std::size_t>(lesser(at - done, sizeof pass.scan.buffer));
    long got = pass.scan.read(pass.handle, pass.scan.buffer, n);
    if (got < 0) {
      pass.result.status = readFault(pass.name, platform::lastError());
      return false;
    }
    if (got == 0) return true;  // the stream ends before the range
    done += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

Status readFault(const char* name, int error) {
  // No reason from the system: a folder (Windows says nothing more).
  return failure(Fault::cannotRead, name, error == 0 ? "is a folder" : "",
                 error);
}

ScanResult scanFile(FindScan& scan, const PatternSet& set,
                    const FindOptions& options, bool color,
                    platform::Handle handle, std::uint64_t size, bool sizeKnown,
                    const char* name, Channel& output) {
  Pass pass{scan, set, options, handle, name, ScanResult{}, true, 0, 0, 0, {}};
  std::uint32_t width = options.width;
  pass.end = sizeKnown ? lesser(options.to, size) : options.to;
  FindPrinter printer;
  startPrinter(printer, output, width, offsetWidthFor(size, sizeKnown, width),
               color, set.count > 1, name, set.lengths);
  HitSink& sink = scan.sink;
  startSink(sink, options, printer, set.lengths);
  bool lines = showsLines(sink);
  if (options.limited && options.maxCount == 0) return pass.result;
  if (pass.end <= options.from) return pass.result;

  // Lines are whole lines of the file's own grid: read from the start of
  // the range's first line to the end of its last.
  std::uint64_t firstLine = options.from / width;
  std::uint64_t lastLine = (pass.end - 1) / width;
  std::uint64_t readFrom = lines ? firstLine * width : options.from;
  std::uint64_t readTo = pass.end;
  if (lines) {
    readTo = lastLine * width + width;
    if (readTo < lastLine * width) readTo = none;
  }
  if (sizeKnown) readTo = lesser(readTo, size);
  startSinkLines(sink, width, options.context, firstLine, lastLine);
  for (std::size_t k = 0; k < set.count; ++k) {
    pass.next[k] = options.from;
    startPatternSearch(scan.searches[k], set.patterns[k], scan.filter,
                       scan.shiftTables[k]);
  }
  if (scan.multiAllowed)
    planMulti(scan.multi, set.patterns, set.count);
  else
    scan.multi.usable = false;
  if (!skipTo(pass, readFrom)) return pass.result;
  pass.bufStart = pass.bufEnd = readFrom;
  progressPhase(scan.progress, "searching", sizeKnown ? readTo : 0);

  for (;;) {
    std::size_t kept = static_cast<std::size_t>(pass.bufEnd - pass.bufStart);
    std::size_t room = sizeof scan.buffer - kept;
    if (room > scan.blockBytes) room = scan.blockBytes;
    if (readTo - pass.bufEnd < room)
      room = static_cast<std::size_t>(readTo - pass.bufEnd);
    bool atEnd = room == 0;
    if (!atEnd) {
      long got = scan.read(handle, scan.buffer + kept, room);
      if (got < 0)
        pass.result.status = readFault(pass.name, platform::lastError());
      if (got <= 0) atEnd = true;
      if (got > 0) pass.bufEnd += static_cast<std::uint64_t>(got);
    }
    if (pass.searching) searchBlock(pass, atEnd);
    reportProgress(scan.progress, pass.bufEnd);
    if (options.output == FindOutput::quiet && pass.result.hits > 0) break;
    std::uint64_t nextStart = none;
    for (std::size_t k = 0; k < set.count; ++k)
      nextStart = lesser(nextStart, pass.next[k]);
    // After the last hit, the group still waits for its lines after it.
    if (!pass.searching) nextStart = pass.bufEnd;
    if (!pass.result.outputStopped) {
      sinkPassed(sink, nextStart, atEnd, heldBy(pass));
      if (sinkStopped(sink)) pass.result.outputStopped = true;
    }
    if (atEnd || pass.result.outputStopped) break;
    if (!pass.searching && !sinkWaits(sink)) break;

    std::uint64_t keepFrom = sinkKeepsFrom(sink, nextStart);
    if (keepFrom < pass.bufStart) keepFrom = pass.bufStart;
    if (keepFrom > pass.bufEnd) keepFrom = pass.bufEnd;
    std::size_t keep = static_cast<std::size_t>(pass.bufEnd - keepFrom);
    std::memmove(scan.buffer, scan.buffer + (keepFrom - pass.bufStart), keep);
    pass.bufStart = keepFrom;
  }
  return pass.result;
}

}  // namespace tavlorn
