// Micro-benchmarks of the pieces of a long run: the throws into the list and
// the formatting of the list line.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "decimal_writer.h"
#include "random_source.h"

namespace {

constexpr int64_t kCount = 1 << 20;

// One throw as the program makes it: a bounded draw, appended, summed.
void BM_Throws(benchmark::State& state) {
  const int64_t faces = state.range(0);
  std::vector<int64_t> casts(kCount);
  SeedRandomSource(1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    uint64_t total = 0;
    for (int64_t i = 0; i < kCount; ++i) {
      const int64_t cast = DrawBelow(faces) + 1;
      casts[static_cast<size_t>(i)] = cast;
      total += static_cast<uint64_t>(cast);
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(casts.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Throws)->Arg(6)->Arg(20)->Arg(INT64_MAX);

// Decimal forms of the values of one die, laid end to end.
void BM_FormatDecimal(benchmark::State& state) {
  const int64_t faces = state.range(0);
  std::vector<int64_t> values(kCount);
  SeedRandomSource(2);
  for (int64_t& value : values) value = DrawBelow(faces) + 1;
  std::vector<char> text(static_cast<size_t>(kCount) * (kMaxDecimalLength + 1));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    char* out = text.data();
    for (const int64_t value : values) {
      out += FormatDecimal(value, out);
      *out++ = ' ';
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FormatDecimal)->Arg(20)->Arg(1000000)->Arg(INT64_MAX);

}  // namespace

BENCHMARK_MAIN();
