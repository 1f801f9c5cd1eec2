#include "dump/dump_range.h"

#include <cstring>

#include "io/channels.h"

namespace tavlorn {

namespace {

// A zero fill too wide to lay out with the line goes ahead of it in blocks,
// so that no width costs memory.
void writeZeros(Channel& to, std::uint32_t count) {
  char block[4096];
  std::memset(block, '0', sizeof block);
  while (count > 0) {
    std::uint32_t piece = count < sizeof block ? count : sizeof block;
    writeBytes(to, block, piece);
    count -= piece;
  }
}

}  // namespace

Status writeDumpLine(Channel& to, const LineLayout& layout, InputFile& file,
                     DumpPlan& plan, std::uint64_t offset, std::size_t n,
                     std::size_t pad) {
  std::size_t got = readInput(file, plan.lineBuffer, n);
  return writeLineBytes(to, layout, plan, offset, n, got, pad);
}

Status writeLineBytes(Channel& to, const LineLayout& layout, DumpPlan& plan,
                      std::uint64_t offset, std::size_t n, std::size_t got,
                      std::size_t pad) {
  if (got < n) {
    if (got == 0) return statusOf(Fault::cannotRead);
    // Keep the characters of a cut line under those of the lines above it;
    // the sole short line has no column to keep.
    if (pad > 0 || n == plan.lineWidth) pad += 3 * (n - got);
  }

  std::uint32_t fill = offsetFill(layout.offsetWidth, offsetDigits(offset));
  if (fill > maxInlineFill) {
    writeZeros(to, fill);
    fill = 0;
  }
  // The line is laid out straight into the channel's buffer and leaves it in
  // one write.
  char* text = reserveBytes(to, maxLineText);
  commitBytes(to, formatDumpLine(text, layout, offset, fill, plan.lineBuffer,
                                 got, pad));
  flushChannel(to);

  // A lost line outweighs a cut one: the run reports what the user missed.
  if (writeFailed(to)) return statusOf(Fault::cannotWrite);
  if (got < n) return statusOf(Fault::cannotRead);
  return readerGone(to) ? statusOf(Fault::outputGone) : Status{};
}

Status dumpRange(Channel& to, const DumpSettings& settings, InputFile& file,
                 DumpPlan& plan) {
  LineLayout layout;
  makeLineLayout(settings, plan.offsetWidth, layout);
  std::uint64_t offset = plan.startOffset;

  if (plan.fullLines == 0)
    return writeDumpLine(to, layout, file, plan, offset,
                         static_cast<std::size_t>(plan.dumpLength), 0);

  for (std::uint64_t line = 0; line < plan.fullLines; ++line) {
    Status status =
        writeDumpLine(to, layout, file, plan, offset, plan.lineWidth, 0);
    if (!ok(status)) return status;
    offset += plan.lineWidth;
  }
  if (plan.remainder == 0) return Status{};
  return writeDumpLine(to, layout, file, plan, offset, plan.remainder,
                       3 * (plan.lineWidth - plan.remainder));
}

}  // namespace tavlorn
