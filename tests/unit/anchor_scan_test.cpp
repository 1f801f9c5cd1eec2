#include "patch/anchor_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace tavlorn {
namespace {

using Place = std::pair<std::size_t, std::uint64_t>;  // key, start

// Every place of every key, found the plain way.
std::set<Place> placesOf(const std::vector<unsigned char>& data,
                         const std::vector<std::vector<unsigned char>>& keys) {
  std::set<Place> places;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::vector<unsigned char>& key = keys[k];
    for (std::size_t at = 0; at + key.size() <= data.size(); ++at)
      if (std::memcmp(data.data() + at, key.data(), key.size()) == 0)
        places.insert(Place{k, at});
  }
  return places;
}

// The scan over `data` in blocks of `block` bytes, each starting a key
// before its first position, as the search reads FILE; each candidate is
// compared as the caller does, and must be new.
std::set<Place> scanned(const AnchorTable& table,
                        const std::vector<unsigned char>& data,
                        const std::vector<std::vector<unsigned char>>& keys,
                        std::size_t block, std::uint64_t from,
                        std::uint64_t until, bool& twice) {
  std::set<Place> places;
  std::uint64_t next = (from + table.stride - 1) / table.stride * table.stride;
  while (next < until) {
    std::uint64_t at = next > table.window ? next - table.window : 0;
    std::size_t n = data.size() - at < block ? data.size() - at : block;
    // The positions whose keys' bytes the block holds whole.
    std::uint64_t stop = until;
    if (at + n < data.size() && at + n - table.window < stop)
      stop = at + n - table.window;
    std::uint64_t reached = scanAnchors(
        table, data.data() + at, n, at, next, stop,
        [&](std::size_t key, std::uint64_t start) {
          const std::vector<unsigned char>& k = keys[key];
          if (start + k.size() > data.size() ||
              std::memcmp(data.data() + start, k.data(), k.size()) != 0)
            return;
          if (!places.insert(Place{key, start}).second) twice = true;
        });
    if (reached == next) break;
    next = reached;
  }
  return places;
}

TEST(AnchorScan, FindsEveryPlaceOfEveryKeyOnce) {
  std::mt19937 gen(7);
  for (std::size_t window : {8, 9, 16, 21, 32}) {
    // Bytes of three values, so that pieces of keys are everywhere, and keys
    // planted often, some overlapping, some one in another.
    std::vector<unsigned char> data(200000);
    for (unsigned char& b : data) b = static_cast<unsigned char>(gen() % 3);
    std::vector<std::vector<unsigned char>> keys;
    for (int k = 0; k < 40; ++k) {
      std::vector<unsigned char> key(window);
      for (unsigned char& b : key) b = static_cast<unsigned char>(gen() % 3);
      keys.push_back(key);
    }
    // A key made of one value, and one that repeats with a short period.
    keys.push_back(std::vector<unsigned char>(window, 3));
    for (std::size_t i = 0; i < window; ++i) keys.back()[i] = 0;
    std::vector<unsigned char> periodic(window);
    for (std::size_t i = 0; i < window; ++i) periodic[i] = i % 2 ? 1 : 2;
    keys.push_back(periodic);
    for (int i = 0; i < 400; ++i) {
      const std::vector<unsigned char>& key = keys[gen() % keys.size()];
      std::size_t at = gen() % (data.size() - window);
      std::memcpy(data.data() + at, key.data(), window);
    }
    std::vector<const unsigned char*> starts;
    for (const auto& key : keys) starts.push_back(key.data());
    AnchorTable table;
    planAnchors(table, starts.data(), starts.size(), window);
    std::set<Place> want = placesOf(data, keys);
    ASSERT_GT(want.size(), 350u);
    // The whole at once, in blocks of a few sizes, and in two parts
    // split at an odd place, as the search splits FILE.
    for (std::size_t block : {std::size_t{1} << 20, std::size_t{4096},
                              std::size_t{100}, 3 * window + 5}) {
      bool twice = false;
      std::set<Place> got =
          scanned(table, data, keys, block, 0, data.size(), twice);
      EXPECT_EQ(got, want) << "window " << window << ", block " << block;
      EXPECT_FALSE(twice) << "window " << window << ", block " << block;
    }
    bool twice = false;
    std::uint64_t split = 99991;
    std::set<Place> got = scanned(table, data, keys, 8192, 0, split, twice);
    std::set<Place> rest =
        scanned(table, data, keys, 8192, split, data.size(), twice);
    got.insert(rest.begin(), rest.end());
    EXPECT_EQ(got, want) << "window " << window << ", in two parts";
    EXPECT_FALSE(twice);
  }
}

}  // namespace
}  // namespace tavlorn
