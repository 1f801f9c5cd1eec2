// The alignment of tavlorn-diff on pairs of files made in a temporary
// folder: edited (insertions, deletions and replacements of 1 to 64 bytes,
// one per 100 KiB), unrelated, one repeated byte with one change, and
// identical; at 16 and 32 MiB, so that the time's growth shows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "diff/align/align.h"
#include "platform/platform.h"

namespace {

using namespace tavlorn;

Aligner aligner;  // large

// Bytes like a program's: random stretches, zeros, and runs of records
// that differ in a few bytes.
std::string programLike(std::size_t size, std::uint64_t seed) {
  // The generator's sequence depends only on the seed, so the same size and seed give the same
  // bytes in every run and timings can be compared.
  std::mt19937_64 random(seed);
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    // A stretch is drawn from n of 256 to 8,447. Half of the draws on average give random bytes, a
    // quarter zeros (n / 4, so 64 to 2,111 of them) and a quarter records.
    std::size_t n = 256 + random() % 8192;
    switch (random() % 4) {
      case 0:
        bytes.append(n / 4, '\0');
        break;
      case 1:
        // Each pass adds a whole 24-byte record: v's 8 bytes, of which only the low 16 bits vary,
        // then 16 bytes of 1. The last may pass n: for n = 256, i runs from 0 to 240 and 11
        // records give 264 bytes.
        for (std::size_t i = 0; i < n; i += 24) {
          std::uint64_t v = random() & 0xFFFF;
          bytes.append(reinterpret_cast<const char*>(&v), 8);
          bytes.append(16, '\x01');
        }
        break;
      default:
        for (std::size_t i = 0; i < n; ++i)
          bytes += static_cast<char>(random() >> 56);
    }
  }
  // The last stretch usually runs past the size asked for and is cut here.
  bytes.resize(size);
  return bytes;
}

// Copies before in stretches with an edit after each, the kinds in turn: 0 inserts count random
// bytes, 1 skips count bytes of before, 2 does both and so replaces them.
std::string withEdits(const std::string& before, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string after;
  after.reserve(before.size() + 1024);
  std::size_t at = 0;
  for (int kind = 0; at < before.size(); kind = (kind + 1) % 3) {
    // The gap is 0 to 204,799 bytes, about 100 KiB on average, which gives some 160 edits in 16
    // MiB. A gap that reaches the end is clamped, and one last edit still follows there.
    std::size_t next = at + random() % (200 * 1024);
    if (next > before.size()) next = before.size();
    after.append(before, at, next - at);
    at = next;
    std::size_t count = 1 + random() % 64;
    if (kind != 1)
      for (std::size_t i = 0; i < count; ++i)
        after += static_cast<char>(random() >> 56);
    // This may carry at past the end of before. The loop's condition then stops before at is used
    // as a start for append.
    if (kind != 0) at += count;
  }
  return after;
}

struct Pair {
  std::string dir;
  DiffFile oldFile, newFile;
};

void writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void openPair(Pair& pair, const std::string& before, const std::string& after) {
  // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/tavlorn_align_benchXXXXXX";
  if (mkdtemp(dir) == nullptr) std::abort();
  pair.dir = dir;
  std::string paths[2] = {pair.dir + "/old", pair.dir + "/new"};
  writeFile(paths[0], before);
  writeFile(paths[1], after);
  DiffFile* files[2] = {&pair.oldFile, &pair.newFile};
  for (int i = 0; i < 2; ++i)
    if (!platform::openForReading(paths[i].c_str(), &files[i]->handle) ||
        !platform::sizeOf(files[i]->handle, &files[i]->size))
      std::abort();
}

// The directory goes last, since std::remove takes a directory only once it is empty.
void closePair(Pair& pair) {
  platform::closeFile(pair.oldFile.handle);
  platform::closeFile(pair.newFile.handle);
  std::remove((pair.dir + "/old").c_str());
  std::remove((pair.dir + "/new").c_str());
  std::remove(pair.dir.c_str());
}

enum class Kind { edited, unrelated, repeated, identical };

void alignPair(benchmark::State& state, Kind kind) {
  // The argument counts MiB: 16 << 20 is 16,777,216 bytes.
  std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
  std::string before, after;
  switch (kind) {
    case Kind::edited:
      before = programLike(size, 1);
      after = withEdits(before, 2);
      break;
    case Kind::unrelated:
      before = programLike(size, 1);
      after = programLike(size, 3);
      break;
    case Kind::repeated:
      before.assign(size, 'x');
      after = before;
      after[size / 2] = 'y';
      break;
    case Kind::identical:
      before = programLike(size, 1);
      after = before;
      break;
  }
  Pair pair;
  openPair(pair, before, after);
  std::uint64_t hunks = 0, changed = 0;
  // Only the loop is timed, so making the contents and writing the files stay out of the figure.
  // Each pass takes the aligner from start to stop, because the one global object serves all the
  // benchmarks.
  for (auto _ : state) {
    startAligner(aligner, pair.oldFile, pair.newFile);
    Hunk hunk;
    // Reset in each pass, so that the counters show one alignment's hunks and not the sum over the
    // iterations.
    hunks = changed = 0;
    while (nextHunk(aligner, hunk)) {
      ++hunks;
      changed += hunk.oldLength + hunk.newLength;
    }
    if (!ok(aligner.status)) state.SkipWithError("a read failed");
    stopAligner(aligner);
  }
  state.counters["hunks"] = static_cast<double>(hunks);
  // OLD's and NEW's bytes in the hunks: how small they came out.
  state.counters["changed"] = static_cast<double>(changed);
  // One file's size is counted per pass although there are two files, so the rate reads as bytes
  // of OLD per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
  closePair(pair);
}

void BM_AlignEdited(benchmark::State& s) { alignPair(s, Kind::edited); }
void BM_AlignUnrelated(benchmark::State& s) { alignPair(s, Kind::unrelated); }
void BM_AlignRepeated(benchmark::State& s) { alignPair(s, Kind::repeated); }
void BM_AlignIdentical(benchmark::State& s) { alignPair(s, Kind::identical); }

BENCHMARK(BM_AlignEdited)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignUnrelated)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignRepeated)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignIdentical)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
