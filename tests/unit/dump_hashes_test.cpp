// The proof that tavlorn-patch writes the dump it checked: a block's hash
// sees every byte of it, and a later reading of the dump is the same only
// when it saw every checked block, each as it was, and no more.
#include "patch/dump_hashes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavlorn {
namespace {

std::vector<unsigned char> someBytes(std::size_t n, unsigned seed) {
  std::vector<unsigned char> bytes(n);
  unsigned x = seed;
  for (unsigned char& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<unsigned char>(x >> 16);
  }
  return bytes;
}

// Whatever byte of a block changes, and however long the block (whole
// stretches of 32 bytes, words after them, bytes after those), its hash
// does.
TEST(DumpHashes, EveryByteOfABlockCounts) {
  for (std::size_t n : {1u, 7u, 8u, 31u, 32u, 45u, 100u, 4096u, 4101u}) {
    std::vector<unsigned char> block = someBytes(n, static_cast<unsigned>(n));
    const std::uint64_t whole = hashBlock(block.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      for (unsigned char flip : {0x01, 0x80}) {
        block[i] ^= flip;
        EXPECT_NE(hashBlock(block.data(), n), whole)
            << n << " bytes, byte " << i << " ^ " << int{flip};
        block[i] ^= flip;
      }
    }
    // A block of zeros is not the block cut shorter.
    std::vector<unsigned char> zeros(n + 1, 0);
    EXPECT_NE(hashBlock(zeros.data(), n), hashBlock(zeros.data(), n + 1)) << n;
  }
}

// The blocks of a reading, compared with those of the check: the same
// blocks are the same dump; a changed block, one missing at the end or one
// more are not.
TEST(DumpHashes, ALaterReadingIsTheSameOnlyWhenItSawEveryBlockAsItWas) {
  const std::vector<std::vector<unsigned char>> blocks = {
      someBytes(100, 1), someBytes(100, 2), someBytes(37, 3)};
  DumpHashes hashes;
  startDumpHashes(hashes);
  for (const auto& b : blocks) recordBlock(&hashes, b.data(), b.size());
  ASSERT_EQ(hashes.count, blocks.size());

  struct Case {
    const char* name;
    std::vector<std::vector<unsigned char>> read;
    bool same;
  };
  std::vector<unsigned char> changed = blocks[1];
  changed[50] ^= 4;
  const Case cases[] = {
      {"as checked", blocks, true},
      {"a block changed", {blocks[0], changed, blocks[2]}, false},
      {"the last block lost", {blocks[0], blocks[1]}, false},
      {"a block more", {blocks[0], blocks[1], blocks[2], blocks[0]}, false},
      {"two blocks swapped", {blocks[1], blocks[0], blocks[2]}, false},
  };
  for (const Case& c : cases) {
    DumpCheck check;
    check.hashes = &hashes;
    for (const auto& b : c.read) compareBlock(&check, b.data(), b.size());
    EXPECT_EQ(sameDump(check), c.same) << c.name;
  }
  closeDumpHashes(hashes);
}

// Past the hashes memory keeps, the rest go to a scratch file and are
// compared from there all the same.
TEST(DumpHashes, HashesPastMemoryAreComparedFromTheirScratchFile) {
  DumpHashes hashes;
  startDumpHashes(hashes);
  const std::size_t count = ((8u << 20) / sizeof(std::uint64_t)) + 1000;
  unsigned char byte[1];
  for (std::size_t i = 0; i < count; ++i) {
    byte[0] = static_cast<unsigned char>(i * 7);
    recordBlock(&hashes, byte, 1);
  }
  ASSERT_TRUE(ok(hashes.status));
  ASSERT_NE(hashes.spill, platform::noHandle);
  for (bool damaged : {false, true}) {
    DumpCheck check;
    check.hashes = &hashes;
    for (std::size_t i = 0; i < count; ++i) {
      byte[0] = static_cast<unsigned char>(i * 7);
      if (damaged && i == count - 10) byte[0] ^= 1;
      compareBlock(&check, byte, 1);
    }
    EXPECT_EQ(sameDump(check), !damaged);
  }
  closeDumpHashes(hashes);
  EXPECT_EQ(hashes.spill, platform::noHandle);
}

}  // namespace
}  // namespace tavlorn
