// Micro-benchmarks of the pieces of a long run: the draws, the throws into
// the list, the formatting of the list line from it, and the check of the
// memory that a long run makes first.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "element_writers.h"
#include "random_source.h"
#include "run_memory.h"
#include "value_list.h"

namespace {

constexpr int64_t kCount = 1 << 20;

// The draws alone, summed: the floor under the cost of a throw.
void BM_Draws(benchmark::State& state) {
  const int64_t faces = state.range(0);
  const DrawBound bound = MakeDrawBound(faces);
  SeedRandomSource(1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    uint64_t total = 0;
    for (int64_t i = 0; i < kCount; ++i) total += static_cast<uint64_t>(DrawBelow(bound) + 1);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Draws)->Arg(6)->Arg(20)->Arg(INT64_MAX);

// One throw as the program makes it: a bounded draw, appended, summed.
void BM_Throws(benchmark::State& state) {
  const int64_t faces = state.range(0);
  const DrawBound bound = MakeDrawBound(faces);
  SeedRandomSource(1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    ValueList casts;
    ReserveValueList(casts, kCount, faces);
    uint64_t total = 0;
    AppendValues(casts, kCount, [&] {
      const int64_t cast = DrawBelow(bound) + 1;
      total += static_cast<uint64_t>(cast);
      return cast;
    });
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(casts.words);
    ReleaseValueList(casts);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Throws)->Arg(6)->Arg(20)->Arg(INT64_MAX);

// The list line's text: the values of one die read back from the list and
// laid end to end with their spaces, by one of the element writers: the
// portable one (-1), or that of the width which the list line takes on
// this processor (a die of more than 16384 faces takes an AVX2 one where it
// can).
void BM_ListText(benchmark::State& state) {
  const int64_t faces = state.range(0);
  ValueList casts;
  ReserveValueList(casts, kCount, faces);
  const DrawBound bound = MakeDrawBound(faces);
  SeedRandomSource(2);
  AppendValues(casts, kCount, [&] { return DrawBelow(bound) + 1; });
  const ElementWriter write = state.range(1) < 0 ? WriteElements : ElementWriterFor(casts.largest);
  std::vector<char> text(static_cast<size_t>(kCount) * (kMaxDecimalLength + 1) + kElementSlack);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    char* out = text.data();
    ValueListReader reader = ReadValueList(casts);
    uint64_t values[kValueBlockSize];
    for (size_t count = 0; (count = ReadValueBlock(reader, values)) != 0;) out = write(values, count, out);
    benchmark::DoNotOptimize(out);
  }
  ReleaseValueList(casts);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ListText)->ArgsProduct({{1000, 1000000, int64_t{1} << 32, INT64_MAX}, {-1, 0}});

// Whether a run fits in memory, as a run of a list of a mebibyte or more
// asks it once: the reading of the kernel's files.
void BM_RunFitsInMemory(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    benchmark::DoNotOptimize(RunFitsInMemory(int64_t{1} << 18, int64_t{1} << 32));
  }
}
BENCHMARK(BM_RunFitsInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
