/*
 * Gathers lines that adjoin in the file and writes them out when the next one leaves a gap or does
 * not fit. Begin with startBlocks, and end with flushBlock, since addToBlock leaves its own line
 * waiting in the block.
 */
#include "patch/block_writer.h"

#include <cstring>

namespace tavlorn {

void startBlocks(WriteBlock& block, platform::Handle target) {
  block.target = target;
  block.error = 0;
  block.wrote = false;
  block.used = block.lines = 0;
  block.start = 0;
  block.linesWritten = 0;
  block.reached = 0;
}

bool flushBlock(WriteBlock& block) {
  std::size_t done = block.used ? block.writeAt(block.target, block.bytes,
                                                block.used, block.start)
                                : 0;
  bool ok = done == block.used;
  if (block.used) block.wrote = true;
  std::size_t whole = block.lines;
  // With lines ending at 16, 32 and 48 and 40 bytes written, whole becomes 2 and reached start +
  // 40.
  if (!ok) {
    block.error = platform::lastError();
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

bool addToBlock(WriteBlock& block, std::uint64_t offset,
                const unsigned char* bytes, std::size_t count) {
  // Lines of no bytes would never fill bytes, so lineEnds needs a limit of its own.
  if (block.lines > 0 &&
      (block.start + block.used != offset ||
       block.used + count > writeBlockSize || block.lines == writeBlockSize)) {
    if (!flushBlock(block)) return false;
  }
  if (block.lines == 0) block.start = offset;
  std::memcpy(block.bytes + block.used, bytes, count);
  block.used += count;
  block.lineEnds[block.lines++] = static_cast<std::uint32_t>(block.used);
  return true;
}

}  // namespace tavlorn
