// Nanoseconds per line of the line formatter: widths 1, 16 and 100, with and
// without the character column, and the final partial line.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "dump/line_format.h"

namespace {

using namespace tavlorn;

// Times one line shape: bytes is how many data bytes the line holds, pad the blanks that stand in
// for those missing from a full width.
void formatLines(benchmark::State& state, std::uint32_t width, bool noChars,
                 std::size_t bytes, std::size_t pad) {
  DumpSettings settings;
  settings.lineWidth = width;
  settings.noCharData = noChars;
  LineLayout layout;
  makeLineLayout(settings, settings.offsetWidth, layout);
  unsigned char data[maxLineWidth];
  // 37 is odd, so no value repeats within 256 bytes, and the line mixes printable and control
  // characters.
  for (std::size_t i = 0; i < sizeof data; ++i)
    data[i] = static_cast<unsigned char>(i * 37 + 11);
  char text[maxLineText];
  std::uint64_t offset = 0;
  for (auto _ : state) {
    // Worked out anew for each line, and timed with it, because the offset's digit count grows as
    // the offset does.
    std::uint32_t fill = offsetFill(layout.offsetWidth, offsetDigits(offset));
    std::size_t n =
        formatDumpLine(text, layout, offset, fill, data, bytes, pad);
    // Nothing reads the text or its length; without these two calls the compiler could drop the
    // work being timed.
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
    offset += width;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Line1(benchmark::State& s) { formatLines(s, 1, false, 1, 0); }
void BM_Line16(benchmark::State& s) { formatLines(s, 16, false, 16, 0); }
void BM_Line100(benchmark::State& s) { formatLines(s, 100, false, 100, 0); }
void BM_Line1NoChars(benchmark::State& s) { formatLines(s, 1, true, 1, 0); }
void BM_Line16NoChars(benchmark::State& s) { formatLines(s, 16, true, 16, 0); }
void BM_Line100NoChars(benchmark::State& s) {
  formatLines(s, 100, true, 100, 0);
}
// Four bytes of 16: each of the 12 missing would take three columns, hence a pad of 36.
void BM_PartialLine16(benchmark::State& s) { formatLines(s, 16, false, 4, 36); }

BENCHMARK(BM_Line1);
BENCHMARK(BM_Line16);
BENCHMARK(BM_Line100);
BENCHMARK(BM_Line1NoChars);
BENCHMARK(BM_Line16NoChars);
BENCHMARK(BM_Line100NoChars);
BENCHMARK(BM_PartialLine16);

}  // namespace

BENCHMARK_MAIN();
