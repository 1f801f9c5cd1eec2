// Bytes per second of --relocate's search over a 256 KiB block held in the
// cache, as FILE's blocks come from the kernel: keys of 16 and 32 bytes (a
// hunk's one line, or two), 1 to 65,536 of them, over random bytes that
// hold none, and over zeros that hold a piece of every key (the slow path).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "patch/anchor_scan.h"

namespace {

using namespace tavlorn;

void scanBlock(benchmark::State& state, std::size_t window, bool zeros) {
  std::size_t count = static_cast<std::size_t>(state.range(0));
  std::mt19937 gen(1);
  std::vector<unsigned char> block(256 << 10);
  for (unsigned char& b : block)
    b = zeros ? 0 : static_cast<unsigned char>(gen());
  std::vector<unsigned char> bytes(count * window);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(gen());
  // Over zeros, every key starts with four of them.
  if (zeros)
    for (std::size_t k = 0; k < count; ++k)
      for (std::size_t i = 0; i < 4; ++i) bytes[k * window + i] = 0;
  std::vector<const unsigned char*> keys;
  for (std::size_t k = 0; k < count; ++k)
    keys.push_back(bytes.data() + k * window);
  AnchorTable table;
  planAnchors(table, keys.data(), keys.size(), window);
  std::uint64_t hits = 0;
  for (auto _ : state) {
    scanAnchors(table, block.data(), block.size(), 0, 0, block.size(),
                [&](std::size_t, std::uint64_t) { ++hits; });
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(block.size()));
}

void BM_Keys16(benchmark::State& s) { scanBlock(s, 16, false); }
void BM_Keys32(benchmark::State& s) { scanBlock(s, 32, false); }
void BM_Keys16OverZeros(benchmark::State& s) { scanBlock(s, 16, true); }

}  // namespace

BENCHMARK(BM_Keys16)->Arg(1)->Arg(1000)->Arg(65536);
BENCHMARK(BM_Keys32)->Arg(1000);
BENCHMARK(BM_Keys16OverZeros)->Arg(1)->Arg(1000);
BENCHMARK_MAIN();
