// Rescaling photograph-sized pictures: halving and doubling a 4000 x 3000 picture as compare.py
// does against Pillow, and the other shapes of the work: growing, shrinking by an odd factor and
// shrinking hard; the halving and a doubling also on threads.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_pictures.h"
#include "bwshade/image.h"

namespace bwshade::bench {
namespace {

// Arguments: source width, source height, mode character, n, threads.
void BM_Rescale(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  const auto mode = static_cast<char>(state.range(2));
  const auto n = static_cast<int>(state.range(3));
  const auto threads = static_cast<int>(state.range(4));
  RasterImage image;
  for (auto _ : state) {
    state.PauseTiming();
    MakePicture(image, 24, width, height);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Rescale(image, mode, n, threads));
  }
  // Items are pixels of the result.
  state.SetItemsProcessed(state.iterations() * image.Width() * image.Height());
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " " + mode + " " +
                 std::to_string(n) + " -> " + std::to_string(image.Width()) + "x" +
                 std::to_string(image.Height()) + " on " + std::to_string(threads) + " threads");
}

BENCHMARK(BM_Rescale)
    ->ArgNames({"width", "height", "mode", "n", "threads"})
    ->Args({4000, 3000, 'P', 50, 1})
    ->Args({4000, 3000, 'P', 200, 1})
    ->Args({2000, 1500, 'P', 200, 1})
    ->Args({4000, 3000, 'W', 1023, 1})
    ->Args({4000, 3000, 'P', 10, 1})
    ->Args({4000, 3000, 'P', 50, 4})
    ->Args({2000, 1500, 'P', 200, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bwshade::bench
