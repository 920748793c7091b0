// Saving a photograph-sized image at the indexed depths, where every pixel needs its nearest
// colour-table entry.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "bmp/nearest_colour_search.h"
#include "bwshade/image.h"

namespace bwshade::bench {
namespace {

constexpr int kPhotoWidth = 2048;
constexpr int kPhotoHeight = 1536;

std::uint8_t Level(double value) {
  return static_cast<std::uint8_t>(std::fmin(std::fmax(value, 0.0), 255.0));
}

// Smooth colour gradients with sensor-like noise: many distinct colours, most of them repeated
// somewhere nearby, as in a real photograph.
void PaintPhotograph(RasterImage& image) {
  std::uint32_t noise = 12345;
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      noise = noise * 1664525u + 1013904223u;
      const double grain = static_cast<double>(noise >> 28) - 8.0;
      Pixel& pixel = image.PixelAt(x, y);
      pixel.red = Level(128.0 + 110.0 * std::sin(x / 310.0 + y / 170.0) + grain);
      pixel.green = Level(128.0 + 100.0 * std::cos(x / 230.0 - y / 410.0) + grain);
      pixel.blue = Level(100.0 + 90.0 * std::sin((x + y) / 520.0) + grain);
    }
  }
}

void SaveAtDepth(benchmark::State& state, int depth, const char* name) {
  RasterImage image;
  image.Resize(kPhotoWidth, kPhotoHeight);
  PaintPhotograph(image);
  image.ChangeBitDepth(depth);
  const std::string path = ScratchPath(std::string("photograph") + name + ".bmp");
  for (auto _ : state) {
    if (!image.SaveToFile(path.c_str())) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * kPhotoWidth * kPhotoHeight);
}

void BM_SavePhotographAt8Bits(benchmark::State& state) { SaveAtDepth(state, 8, "8"); }

// A table drawn from the picture itself, as a colour reducer would make it: entries crowd where
// the picture's colours are.
void BM_SavePhotographAt8BitsOwnTable(benchmark::State& state) {
  RasterImage image;
  image.Resize(kPhotoWidth, kPhotoHeight);
  PaintPhotograph(image);
  image.ChangeBitDepth(8);
  for (int i = 0; i < 256; ++i) {
    image.SetPaletteEntry(i, image.PixelAt(i * 997 % kPhotoWidth, i * 389 % kPhotoHeight));
  }
  const std::string path = ScratchPath("photograph-own-table.bmp");
  for (auto _ : state) {
    if (!image.SaveToFile(path.c_str())) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * kPhotoWidth * kPhotoHeight);
}

// A small picture whose every save meets its table anew (an entry's alpha, which no search reads,
// changes each time), as a process that saves one small picture does: the search must cost it
// no more than it saves.
void BM_SaveSmallPictureAt8Bits(benchmark::State& state) {
  RasterImage image;
  image.Resize(64, 64);
  PaintPhotograph(image);
  image.ChangeBitDepth(8);
  const std::string path = ScratchPath("small8.bmp");
  int pass = 0;
  for (auto _ : state) {
    Pixel entry = image.PaletteEntry(255);
    entry.alpha = static_cast<std::uint8_t>(pass++ % 2);
    image.SetPaletteEntry(255, entry);
    if (!image.SaveToFile(path.c_str())) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}

void BM_SavePhotographAt4Bits(benchmark::State& state) { SaveAtDepth(state, 4, "4"); }
void BM_SavePhotographAt1Bit(benchmark::State& state) { SaveAtDepth(state, 1, "1"); }

// The plain scan on its own, as a caller outside a save meets it.
void BM_NearestPaletteIndexAt8Bits(benchmark::State& state) {
  RasterImage image;
  image.Resize(kPhotoWidth, 64);
  PaintPhotograph(image);
  image.ChangeBitDepth(8);
  for (auto _ : state) {
    for (int x = 0; x < image.Width(); ++x) {
      benchmark::DoNotOptimize(image.NearestPaletteIndex(image.PixelAt(x, 7)));
    }
  }
  state.SetItemsProcessed(state.iterations() * image.Width());
}

// The encoders' search over the same pixels, its answers worked out afresh for every pass.
void BM_NearestColourSearchAt8Bits(benchmark::State& state) {
  RasterImage image;
  image.Resize(kPhotoWidth, 64);
  PaintPhotograph(image);
  image.ChangeBitDepth(8);
  Pixel tables[2][256];
  for (int i = 0; i < 256; ++i) tables[0][i] = tables[1][i] = image.PaletteEntry(i);
  tables[1][255].alpha = 1;  // a different table of the same colours, so each pass starts anew
  int pass = 0;
  for (auto _ : state) {
    NearestColourSearch& search = NearestColourSearch::ForTable(tables[pass++ % 2], 256);
    for (int x = 0; x < image.Width(); ++x)
      benchmark::DoNotOptimize(search.Find(image.PixelAt(x, 7)));
  }
  state.SetItemsProcessed(state.iterations() * image.Width());
}

// The search alone over a whole photograph a row at a time, as the 8-bit encoder runs it, once
// its cells are chosen: the standard table (0), and one drawn from the picture (1).
void BM_NearestColourRowsAt8Bits(benchmark::State& state) {
  RasterImage image;
  image.Resize(kPhotoWidth, kPhotoHeight);
  PaintPhotograph(image);
  image.ChangeBitDepth(8);
  if (state.range(0) == 1) {
    for (int i = 0; i < 256; ++i) {
      image.SetPaletteEntry(i, image.PixelAt(i * 997 % kPhotoWidth, i * 389 % kPhotoHeight));
    }
  }
  std::vector<Pixel> rows(static_cast<std::size_t>(kPhotoWidth) * kPhotoHeight);
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      rows[static_cast<std::size_t>(y) * kPhotoWidth + static_cast<std::size_t>(x)] =
          image.PixelAt(x, y);
    }
  }
  Pixel table[256];
  for (int i = 0; i < 256; ++i) table[i] = image.PaletteEntry(i);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(kPhotoWidth));
  for (auto _ : state) {
    NearestColourSearch& search = NearestColourSearch::ForTable(table, 256);
    for (int y = 0; y < kPhotoHeight; ++y) {
      search.FindEach(rows.data() + static_cast<std::size_t>(y) * kPhotoWidth, kPhotoWidth,
                      indices.data());
      benchmark::DoNotOptimize(indices.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPhotoWidth * kPhotoHeight);
}

BENCHMARK(BM_SavePhotographAt8Bits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePhotographAt8BitsOwnTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSmallPictureAt8Bits);
BENCHMARK(BM_SavePhotographAt4Bits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePhotographAt1Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestPaletteIndexAt8Bits);
BENCHMARK(BM_NearestColourSearchAt8Bits);
BENCHMARK(BM_NearestColourRowsAt8Bits)
    ->ArgName("own")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bwshade::bench
