/*
 * Routes each hit by the kind of output chosen: dropped, counted by the caller, printed as an
 * offset, or gathered into groups of lines. A scan calls startSink, then startSinkLines, before it
 * hands over hits; after each block sinkPassed prints a finished group and sinkKeepsFrom says
 * which bytes must stay in the buffer.
 */
#include "find/find_sink.h"

namespace tavlorn {

namespace {

void printReady(HitSink& sink, const HitGroup* group, const HeldBytes& held) {
  if (group) printGroup(sink.printer, *group, held.data, held.start, held.end);
}

}  // namespace

void startSink(HitSink& sink, const FindOptions& options,
               const FindPrinter& printer, const std::size_t* lengths) {
  sink.kind = options.output;
  sink.nameFile = options.fileCount > 1;
  sink.lengths = lengths;
  // A copy: printGroup moves markedUntil on in this one, not in the caller's printer.
  sink.printer = printer;
}

bool showsLines(const HitSink& sink) { return sink.kind == FindOutput::lines; }

void startSinkLines(HitSink& sink, std::uint32_t width, std::uint64_t context,
                    std::uint64_t firstLine, std::uint64_t lastLine) {
  startGroups(sink.groups, width, showsLines(sink) ? context : 0, firstLine,
              lastLine);
}

bool sinkHit(HitSink& sink, const Hit& hit, const HeldBytes& held) {
  switch (sink.kind) {
    case FindOutput::quiet:
      // The caller has counted the hit already, so one is enough to end the search.
      return false;
    case FindOutput::count:
      break;
    case FindOutput::offsets:
      printOffset(sink.printer, hit, sink.nameFile);
      break;
    case FindOutput::lines:
      // A group returned here is printed at once, while its bytes are still held.
      printReady(sink, addHit(sink.groups, hit, sink.lengths[hit.pattern]),
                 held);
      break;
  }
  return true;
}

void sinkPassed(HitSink& sink, std::uint64_t next, bool atEnd,
                const HeldBytes& held) {
  if (!showsLines(sink) || sinkStopped(sink)) return;
  printReady(sink,
             atEnd ? closeGroups(sink.groups) : passedTo(sink.groups, next),
             held);
}

bool sinkWaits(const HitSink& sink) {
  return showsLines(sink) && sink.groups.open;
}

std::uint64_t sinkKeepsFrom(const HitSink& sink, std::uint64_t next) {
  if (!showsLines(sink)) return next;
  std::uint64_t line = firstLineNeeded(sink.groups, next) * sink.groups.width;
  return line < next ? line : next;
}

bool sinkStopped(const HitSink& sink) {
  return channelStopped(*sink.printer.to);
}

}  // namespace tavlorn
