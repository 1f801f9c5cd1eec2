// Proof that tavlorn-patch writes the dump it checked. The check pass keeps
// a hash of each block of the dump it reads; every later reading (the look
// back at earlier lines, the write pass) compares each block it reads with
// that hash before a line is taken from it. A dump that changed in between,
// because another process wrote it or because it is being written by this
// very run, then shows as changed instead of being written unchecked.
//
// The hashes take 8 bytes a block of 64 KiB in memory, up to 8 MiB; past
// that they move to a scratch file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/status.h"
#include "platform/platform.h"

namespace tavlorn {

struct DumpHashes {
  std::vector<std::uint64_t> kept;  // the first blocks', while they fit
  platform::Handle spill = platform::noHandle;
  std::uint64_t count = 0;
  Status status;  // not ok once the scratch file could not be written
};

// One reading of the dump: the next block it expects, and what it found.
struct DumpCheck {
  DumpHashes* hashes = nullptr;
  std::uint64_t next = 0;
  bool changed = false;  // a block differs from the checked one, or more
                         // blocks came than were checked
};

// A hash of n bytes, 64 bits, eight bytes at a time.
std::uint64_t hashBlock(const unsigned char* bytes, std::size_t n);

// The block watch of the check pass: context is DumpHashes.
void recordBlock(void* context, const unsigned char* block, std::size_t n);

// The block watch of a later reading: context is a DumpCheck.
void compareBlock(void* context, const unsigned char* block, std::size_t n);

// True when a reading that reached the end of the dump saw every block that
// was checked, and each as it was.
bool sameDump(const DumpCheck& check);

// Forgets the hashes of an earlier reading, for a check pass to come.
void startDumpHashes(DumpHashes& hashes);

// Drops the scratch file, if any.
void closeDumpHashes(DumpHashes& hashes);

}  // namespace tavlorn
