// The bytes of a journal on the disk, shared by its writer and its reader.
// Fields are in the machine's own order: a journal is played back by the
// machine that wrote it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "patch/dump_hashes.h"

namespace tavlorn {

constexpr char journalMagic[8] = {'T', 'A', 'V', 'L', 'J', 'R', 'N', 'L'};
constexpr char journalEndMagic[8] = {'T', 'A', 'V', 'L', 'E', 'N', 'D', '!'};
// 2: the header names FILE's origin besides its identity.
constexpr std::uint32_t journalVersion = 2;

struct JournalHeader {
  char magic[8];
  std::uint32_t version;
  std::uint32_t reserved;
  std::uint64_t device, index;
  std::uint64_t born, generation;
  std::uint64_t oldSize, newSize;
};

struct JournalRecordHead {
  std::uint64_t offset;
  std::uint64_t length;
};

struct JournalTrailer {
  std::uint64_t records;
  std::uint64_t hash;
  char magic[8];
};

// The running hash of a journal, one block at a time.
inline std::uint64_t combineJournalHash(std::uint64_t hash,
                                        const unsigned char* bytes,
                                        std::size_t n) {
  std::uint64_t block = hashBlock(bytes, n);
  return hashBlock(reinterpret_cast<const unsigned char*>(&block),
                   sizeof block) ^
         (hash * 0x9E3779B185EBCA87ull + 1);
}

}  // namespace tavlorn
