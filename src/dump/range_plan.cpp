#include "dump/range_plan.h"

namespace tavlorn {

std::uint64_t fileSize(InputFile& file) {
  using platform::SeekFrom;
  std::int64_t here = platform::seekFile(file.handle, 0, SeekFrom::current);
  std::int64_t end = platform::seekFile(file.handle, 0, SeekFrom::end);
  if (here >= 0) platform::seekFile(file.handle, here, SeekFrom::begin);
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

void startPlan(const DumpSettings& settings, DumpPlan& plan) {
  plan.startOffset = settings.startOffset;
  plan.dumpLength = settings.dumpLength;
  plan.lineWidth = settings.lineWidth;
  plan.offsetWidth = settings.offsetWidth;
}

bool settleOffsetWidth(const DumpSettings& settings, DumpPlan& plan,
                       std::uint64_t end) {
  unsigned needed = hexDigitCount(end);
  if (plan.offsetWidth == 0 ||
      (!settings.offsetWidthGiven && plan.offsetWidth < needed))
    plan.offsetWidth = needed;
  return plan.offsetWidth >= needed;
}

Status planRange(const DumpSettings& settings, InputFile& file,
                 DumpPlan& plan) {
  startPlan(settings, plan);
  seekInput(file, plan.startOffset);

  std::uint64_t size = fileSize(file);
  if (plan.startOffset > size) return statusOf(Fault::outOfRange);
  std::uint64_t rest = size - plan.startOffset;
  if (plan.dumpLength == 0 || plan.dumpLength > rest) plan.dumpLength = rest;

  // Measured against the whole file, not the range: a 10-byte file dumped
  // from offset 4 still gets lines 10 bytes wide.
  if (size < plan.lineWidth) plan.lineWidth = static_cast<std::uint32_t>(size);

  // An empty file leaves lines 0 bytes wide; its dump is the one short line
  // of no bytes, like a dump that starts at the very end of a file.
  if (plan.lineWidth == 0) {
    plan.fullLines = 0;
    plan.remainder = 0;
    return Status{};
  }
  plan.fullLines = plan.dumpLength / plan.lineWidth;
  plan.remainder = static_cast<std::uint32_t>(plan.dumpLength -
                                              plan.fullLines * plan.lineWidth);

  // A single short line shows its offset whole; nothing to settle or test.
  if (plan.fullLines == 0) return Status{};

  // Measured on the end offset, one past the last byte: 0x100 bytes from 0
  // need three digits although the last line starts at F0.
  return settleOffsetWidth(settings, plan, plan.startOffset + plan.dumpLength)
             ? Status{}
             : statusOf(Fault::badValue);
}

}  // namespace tavlorn
