// Saving in the forms other programs write: run-length coding against the plain rows, on the
// noisy picture of the other benchmarks (little to code) and on a drawing of flat areas (runs
// everywhere); the counter "bytes" is the size of the file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_pictures.h"
#include "bwshade/image.h"

namespace bwshade::bench {
namespace {

// Squares of 40 pixels in the table's colours, as in a diagram or a screenshot.
void PaintDrawing(RasterImage& image) {
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      image.PixelAt(x, y) = image.PaletteEntry((x / 40 + 3 * (y / 40)) % image.PaletteSize());
    }
  }
}

void SaveForm(benchmark::State& state, int depth, bool drawing, bool runLength) {
  RasterImage image;
  MakePicture(image, depth, kPictureWidth, kPictureHeight);
  if (drawing) PaintDrawing(image);
  BmpSaveOptions options;
  options.runLength = runLength;
  std::vector<std::uint8_t> bytes;
  for (auto _ : state) {
    if (!image.SaveToMemory(bytes, options)) state.SkipWithError("save failed");
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetItemsProcessed(state.iterations() * kPictureWidth * kPictureHeight);
}

void BM_SavePictureAt8BitsPlain(benchmark::State& state) { SaveForm(state, 8, false, false); }
void BM_SavePictureAt8BitsRle8(benchmark::State& state) { SaveForm(state, 8, false, true); }
void BM_SavePictureAt4BitsPlain(benchmark::State& state) { SaveForm(state, 4, false, false); }
void BM_SavePictureAt4BitsRle4(benchmark::State& state) { SaveForm(state, 4, false, true); }
void BM_SaveDrawingAt8BitsPlain(benchmark::State& state) { SaveForm(state, 8, true, false); }
void BM_SaveDrawingAt8BitsRle8(benchmark::State& state) { SaveForm(state, 8, true, true); }
void BM_SaveDrawingAt4BitsRle4(benchmark::State& state) { SaveForm(state, 4, true, true); }

BENCHMARK(BM_SavePictureAt8BitsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePictureAt8BitsRle8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePictureAt4BitsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePictureAt4BitsRle4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDrawingAt8BitsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDrawingAt8BitsRle8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDrawingAt4BitsRle4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bwshade::bench
