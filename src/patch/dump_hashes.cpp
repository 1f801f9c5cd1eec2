/*
 * Hashes the blocks of one reading and checks later readings against them by position. recordBlock
 * appends to memory until keptMost is reached, then startSpill moves all of them to a scratch
 * file, and hashAt reads from whichever is in use. compareBlock marks a difference in its
 * DumpCheck without stopping the reading, and sameDump also catches a dump that ended early.
 * startDumpHashes must come before a new recording, as count is both the total and the next slot.
 */
#include "patch/dump_hashes.h"

#include <cstring>

#include "patch/patch_report.h"

namespace tavlorn {

namespace {

// This is 1048576 hashes, enough for 64 GiB of dump in blocks of 64 KiB.
constexpr std::size_t keptMost = (8u << 20) / sizeof(std::uint64_t);

constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t prime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t prime3 = 0x165667B19E3779F9ull;

std::uint64_t rotate(std::uint64_t x, int bits) {
  // bits must lie from 1 to 63, as a shift by 64 is undefined.
  return (x << bits) | (x >> (64 - bits));
}

std::uint64_t mixLane(std::uint64_t lane, std::uint64_t word) {
  return rotate(lane + word * prime2, 31) * prime1;
}

std::uint64_t loadWord(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

bool hashAt(DumpHashes& hashes, std::uint64_t index, std::uint64_t& hash) {
  if (hashes.spill == platform::noHandle) {
    hash = hashes.kept[static_cast<std::size_t>(index)];
    return true;
  }
  return platform::readAt(hashes.spill, &hash, sizeof hash,
                          index * sizeof hash) ==
         static_cast<long>(sizeof hash);
}

// Moves the kept hashes to a scratch file, where the rest follow.
bool startSpill(DumpHashes& hashes) {
  if (!platform::createScratch(&hashes.spill)) return false;
  std::size_t bytes = hashes.kept.size() * sizeof(std::uint64_t);
  bool ok =
      platform::writeAt(hashes.spill, hashes.kept.data(), bytes, 0) == bytes;
  hashes.kept.clear();
  hashes.kept.shrink_to_fit();
  return ok;
}

}  // namespace

std::uint64_t hashBlock(const unsigned char* bytes, std::size_t n) {
  // Four lanes, so that the multiplications overlap.
  std::uint64_t lanes[4] = {prime1 + prime2, prime2, 0, 0 - prime1};
  std::size_t i = 0;
  // For n = 108, this loop takes 96 bytes, the next one word of 8, and the last the 4 bytes left.
  for (; i + 32 <= n; i += 32)
    for (int l = 0; l < 4; ++l)
      lanes[l] = mixLane(lanes[l], loadWord(bytes + i + 8 * l));
  std::uint64_t h = rotate(lanes[0], 1) + rotate(lanes[1], 7) +
                    rotate(lanes[2], 12) + rotate(lanes[3], 18);
  for (; i + 8 <= n; i += 8)
    h = rotate(h ^ mixLane(0, loadWord(bytes + i)), 27) * prime1 + prime3;
  for (; i < n; ++i) h = rotate(h ^ (bytes[i] * prime3), 11) * prime1;
  h ^= n;
  // Each step from here on can be undone, so different values of h stay different.
  h ^= h >> 33;
  h *= prime2;
  h ^= h >> 29;
  h *= prime3;
  return h ^ (h >> 32);
}

void recordBlock(void* context, const unsigned char* block, std::size_t n) {
  DumpHashes& hashes = *static_cast<DumpHashes*>(context);
  std::uint64_t hash = hashBlock(block, n);
  if (hashes.spill == platform::noHandle && hashes.kept.size() == keptMost &&
      !startSpill(hashes))
    hashes.status = scratchFailure(platform::lastError());
  if (hashes.spill == platform::noHandle) {
    hashes.kept.push_back(hash);
  } else if (platform::writeAt(hashes.spill, &hash, sizeof hash,
                               hashes.count * sizeof hash) != sizeof hash) {
    hashes.status = scratchFailure(platform::lastError());
  }
  // Counted even when the write failed, so that later hashes keep the slot of their block.
  ++hashes.count;
}

void compareBlock(void* context, const unsigned char* block, std::size_t n) {
  DumpCheck& check = *static_cast<DumpCheck*>(context);
  // The count is tested first because hashAt does not check its index. A hash that cannot be read
  // back counts as a change, so a scratch file's failure never passes for a match.
  std::uint64_t expected = 0;
  if (check.next >= check.hashes->count ||
      !hashAt(*check.hashes, check.next, expected) ||
      hashBlock(block, n) != expected)
    check.changed = true;
  // Blocks past the checked ones are counted too, which leaves next above count.
  ++check.next;
}

bool sameDump(const DumpCheck& check) {
  return !check.changed && check.next == check.hashes->count;
}

void startDumpHashes(DumpHashes& hashes) {
  closeDumpHashes(hashes);
  // Kept, every later reading would be compared with another dump's blocks.
  hashes.kept.clear();
  hashes.count = 0;
  hashes.status = Status{};
}

void closeDumpHashes(DumpHashes& hashes) {
  if (hashes.spill != platform::noHandle) platform::closeFile(hashes.spill);
  hashes.spill = platform::noHandle;
}

}  // namespace tavlorn
