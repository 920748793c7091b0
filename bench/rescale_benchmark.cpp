// Rescaling a 4000 x 3000 picture to half size, as compare.py does against ImageMagick.
#include <benchmark/benchmark.h>

#include "bench_pictures.h"
#include "bwshade/image.h"

namespace bwshade::bench {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

void BM_RescaleHalf(benchmark::State& state) {
  RasterImage image;
  for (auto _ : state) {
    state.PauseTiming();
    MakePicture(image, 24, kWidth, kHeight);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Rescale(image, 'P', 50));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_RescaleHalf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bwshade::bench
