// Resampling photograph-sized pictures: a 4000 x 3000 picture to 800 x 600 with every filter, the
// Lanczos-3 reduction and an enlargement on threads, and the quarter turn beside them.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_pictures.h"
#include "bwshade/image.h"

namespace bwshade::bench {
namespace {

// Arguments: source width, source height, target width, target height, filter, threads.
void BM_Resample(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(2));
  const auto height = static_cast<int>(state.range(3));
  const auto filter = static_cast<ResampleFilter>(state.range(4));
  const auto threads = static_cast<int>(state.range(5));
  RasterImage image;
  for (auto _ : state) {
    state.PauseTiming();
    MakePicture(image, 24, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(Resample(image, width, height, filter, threads));
  }
  // Items are pixels of the result.
  state.SetItemsProcessed(state.iterations() * width * height);
}

constexpr int kLanczos = static_cast<int>(ResampleFilter::kLanczos3);

BENCHMARK(BM_Resample)
    ->ArgNames({"from_w", "from_h", "to_w", "to_h", "filter", "threads"})
    ->Args({4000, 3000, 800, 600, static_cast<int>(ResampleFilter::kBox), 1})
    ->Args({4000, 3000, 800, 600, static_cast<int>(ResampleFilter::kTriangle), 1})
    ->Args({4000, 3000, 800, 600, static_cast<int>(ResampleFilter::kCatmullRom), 1})
    ->Args({4000, 3000, 800, 600, kLanczos, 1})
    ->Args({4000, 3000, 800, 600, kLanczos, 4})
    ->Args({2000, 1500, 4000, 3000, kLanczos, 1})
    ->Args({2000, 1500, 4000, 3000, kLanczos, 4})
    ->Unit(benchmark::kMillisecond);

void BM_RotateQuarter(benchmark::State& state) {
  RasterImage image;
  MakePicture(image, 24, 4000, 3000);
  for (auto _ : state) benchmark::DoNotOptimize(Rotate(image, 1));
  state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_RotateQuarter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bwshade::bench
