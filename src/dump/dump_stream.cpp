#include "dump/dump_stream.h"

namespace tavlorn {

namespace {

// Reads and drops n bytes; false when the input ends first.
bool skipBytes(InputFile& file, DumpPlan& plan, std::uint64_t n) {
  while (n > 0) {
    std::size_t step = n < maxLineWidth
                           ? static_cast<std::size_t>(n)
                           : static_cast<std::size_t>(maxLineWidth);
    if (readInput(file, plan.lineBuffer, step) != step) return false;
    n -= step;
  }
  return true;
}

}  // namespace

Status planStream(const DumpSettings& settings, InputFile& file,
                  DumpPlan& plan) {
  startPlan(settings, plan);
  if (!skipBytes(file, plan, plan.startOffset))
    return statusOf(Fault::outOfRange);
  const std::uint64_t length = settings.dumpLength;
  const bool shortRange = length != 0 && length < plan.lineWidth;
  std::size_t want =
      shortRange ? static_cast<std::size_t>(length) : plan.lineWidth;
  std::size_t got = readInput(file, plan.lineBuffer, want);
  plan.remainder = static_cast<std::uint32_t>(got);
  if (got < want || shortRange) {
    // The whole range is this one line: plan it as a file of this size.
    std::uint64_t size = plan.startOffset + got;
    if (got < want && size < plan.lineWidth)
      plan.lineWidth = static_cast<std::uint32_t>(size);
    plan.dumpLength = got;
    plan.fullLines = plan.lineWidth && got == plan.lineWidth ? 1 : 0;
    if (plan.fullLines == 0) return Status{};
    plan.remainder = 0;
    return settleOffsetWidth(settings, plan, size) ? Status{}
                                                   : statusOf(Fault::badValue);
  }
  // Full lines follow, as many as the input holds.
  plan.fullLines = 1;
  plan.remainder = 0;
  if (settings.offsetWidth == 0 && length == 0) {
    plan.offsetWidth = 8;
    return Status{};
  }
  std::uint64_t end = plan.startOffset + (length ? length : plan.lineWidth);
  return settleOffsetWidth(settings, plan, end) ? Status{}
                                                : statusOf(Fault::badValue);
}

Status dumpStream(Channel& to, const DumpSettings& settings, InputFile& file,
                  DumpPlan& plan) {
  LineLayout layout;
  makeLineLayout(settings, plan.offsetWidth, layout);
  std::uint64_t offset = plan.startOffset;
  // A read that failed is no end: the run says the input could not be read.
  const Status atEnd = file.failed ? statusOf(Fault::cannotRead) : Status{};
  if (plan.fullLines == 0) {
    Status status = writeLineBytes(to, layout, plan, offset, plan.remainder,
                                   plan.remainder, 0);
    return ok(status) ? atEnd : status;
  }
  const std::uint32_t width = plan.lineWidth;
  std::uint64_t left = settings.dumpLength ? settings.dumpLength : ~0ull;
  std::size_t got = width;  // the first line is read already
  for (;;) {
    // A line shorter than the rest is the last, kept in column.
    std::size_t pad = got < width ? 3 * (width - got) : 0;
    Status status = writeLineBytes(to, layout, plan, offset, got, got, pad);
    left -= got;
    offset += got;
    if (!ok(status)) return status;
    if (got < width || left == 0) break;
    std::size_t want = left < width ? static_cast<std::size_t>(left) : width;
    got = readInput(file, plan.lineBuffer, want);
    if (got == 0) break;
  }
  return file.failed ? statusOf(Fault::cannotRead) : Status{};
}

}  // namespace tavlorn
