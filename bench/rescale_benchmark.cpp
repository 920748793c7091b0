// Rescaling photograph-sized pictures: halving a 4000 x 3000 picture as compare.py does against
// ImageMagick, and the other shapes of the work: growing (the old picture is copied aside),
// shrinking by an odd factor and shrinking hard (the result is worked out beside the image).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_pictures.h"
#include "bwshade/image.h"

namespace bwshade::bench {
namespace {

// Arguments: source width, source height, mode character, n.
void BM_Rescale(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  const auto mode = static_cast<char>(state.range(2));
  const auto n = static_cast<int>(state.range(3));
  RasterImage image;
  for (auto _ : state) {
    state.PauseTiming();
    MakePicture(image, 24, width, height);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Rescale(image, mode, n));
  }
  // Items are pixels of the result.
  state.SetItemsProcessed(state.iterations() * image.Width() * image.Height());
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " " + mode + " " +
                 std::to_string(n) + " -> " + std::to_string(image.Width()) + "x" +
                 std::to_string(image.Height()));
}

BENCHMARK(BM_Rescale)
    ->ArgNames({"width", "height", "mode", "n"})
    ->Args({4000, 3000, 'P', 50})
    ->Args({2000, 1500, 'P', 200})
    ->Args({4000, 3000, 'W', 1023})
    ->Args({4000, 3000, 'P', 10})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bwshade::bench
