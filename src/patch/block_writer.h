// Writes a dump's lines into a file through one block: lines that follow
// each other go out together, in one positioned write. The block keeps
// where each of its lines ends, so that a write failing partway tells how
// far the file got and how many lines it holds whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace tavlorn {

constexpr std::size_t writeBlockSize = 64 * 1024;

// The positioned write: the platform's, or a stand-in in tests.
using WriteAtFn = std::size_t (*)(platform::Handle, const void*, std::size_t,
                                  std::uint64_t);

struct WriteBlock {
  platform::Handle target = platform::noHandle;
  WriteAtFn writeAt = platform::writeAt;
  unsigned char bytes[writeBlockSize];
  std::uint32_t lineEnds[writeBlockSize];  // from the block's start
  std::size_t used = 0, lines = 0;
  std::uint64_t start = 0;
  std::uint64_t linesWritten = 0;  // whole lines written by earlier blocks
  std::uint64_t reached = 0;       // where a failed write stopped
  int error = 0;                   // and the system's reason
  bool wrote = false;              // a write was tried since the start
};

// Starts writing into target, with no line written yet and nothing of an
// earlier writing kept (noHandle: none yet, at the start of a run).
void startBlocks(WriteBlock& block, platform::Handle target);

// Adds a line of count bytes at offset (count at most a line's width);
// false when writing out the block before it failed.
bool addToBlock(WriteBlock& block, std::uint64_t offset,
                const unsigned char* bytes, std::size_t count);

// Writes out what the block holds. On failure, block.reached is the offset
// where the file's new bytes stop, block.linesWritten the lines it holds
// whole and block.error the system's reason.
bool flushBlock(WriteBlock& block);

}  // namespace tavlorn
