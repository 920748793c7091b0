// The shade filter on a picture in memory, the double formula alone for comparison, and the
// whole export on a file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "bwshade/bwshade.h"
#include "bwshade/image.h"
#include "export/shade_filter.h"

namespace bwshade::bench {
namespace {

// The int64_t operand makes this product, and the later one with the iteration count, 64-bit; one
// pass covers 3,000,000 pixels.
constexpr std::int64_t kPixels = std::int64_t{kPictureWidth} * kPictureHeight;

// Flattens the image column by column, so pixel (x, y) lands at x * height + y, the layout
// RestorePixels relies on.
std::vector<Pixel> CopyPixels(RasterImage& image) {
  std::vector<Pixel> pixels;
  for (int x = 0; x < image.Width(); ++x) {
    const Pixel* column = image.ColumnPixels(x);
    pixels.insert(pixels.end(), column, column + image.Height());
  }
  return pixels;
}

// The image must still have the size it had when the copy was taken, as each offset is computed
// from its present height.
void RestorePixels(RasterImage& image, const std::vector<Pixel>& pixels) {
  const auto height = static_cast<std::size_t>(image.Height());
  for (int x = 0; x < image.Width(); ++x) {
    std::memcpy(image.ColumnPixels(x), &pixels[static_cast<std::size_t>(x) * height],
                height * sizeof(Pixel));
  }
}

void BM_ApplyBWShade(benchmark::State& state) {
  RasterImage image;
  MakePicture(image, 24, kPictureWidth, kPictureHeight);
  const std::vector<Pixel> original = CopyPixels(image);
  for (auto _ : state) {
    // The filter works on the image in place, so every pass gets the painted pixels back first,
    // with the clock stopped to leave the copying out of the result.
    state.PauseTiming();
    RestorePixels(image, original);
    state.ResumeTiming();
    ApplyBWShade(image);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

// What the filter would cost deciding every pixel with the double formula.
void BM_DoubleFormulaOnly(benchmark::State& state) {
  RasterImage image;
  MakePicture(image, 24, kPictureWidth, kPictureHeight);
  for (auto _ : state) {
    int bright = 0;
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel* column = image.ColumnPixels(x);
      for (int y = 0; y < image.Height(); ++y) bright += IsBright(column[y]) ? 1 : 0;
    }
    // Using the count keeps the compiler from dropping the loops as dead code.
    benchmark::DoNotOptimize(bright);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

// Widens byte by byte, which suits ASCII paths only.
std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

void BM_Export(benchmark::State& state) {
  const std::string input = ScratchPath("export-in.bmp");
  RasterImage image;
  MakePicture(image, static_cast<int>(state.range(0)), kPictureWidth, kPictureHeight);
  // The input is written once, before timing starts; each pass then reads it again and writes to
  // the same output path.
  image.SaveToFile(input.c_str());
  const std::wstring wideInput = Wide(input);
  const std::wstring wideOutput = Wide(ScratchPath("export-out.bmp"));
  for (auto _ : state) benchmark::DoNotOptimize(BMP2BWShade(wideInput.c_str(), wideOutput.c_str()));
  state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_ApplyBWShade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleFormulaOnly)->Unit(benchmark::kMillisecond);
// Each Arg is a separate run, whose value BM_Export reads as the picture's depth through range(0).
BENCHMARK(BM_Export)->ArgName("bits")->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace bwshade::bench
