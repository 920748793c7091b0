// Loading and saving the same picture at every depth, and saves that must search the colour
// table for every pixel.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_pictures.h"
#include "bwshade/image.h"

namespace bwshade::bench {
namespace {

constexpr std::int64_t kPixels = std::int64_t{kPictureWidth} * kPictureHeight;
// A table search per pixel is slow by design, so these pictures are smaller.
constexpr int kSearchWidth = 400;
constexpr int kSearchHeight = 300;

std::string PictureFile(int depth) {
  const std::string path = ScratchPath("picture" + std::to_string(depth) + ".bmp");
  RasterImage image;
  MakePicture(image, depth, kPictureWidth, kPictureHeight);
  image.SaveToFile(path.c_str());
  return path;
}

void SetPixelCounters(benchmark::State& state, std::int64_t pixels) {
  state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_Load(benchmark::State& state) {
  const std::string path = PictureFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RasterImage image;
    benchmark::DoNotOptimize(image.LoadFromFile(path.c_str()));
  }
  SetPixelCounters(state, kPixels);
}

void BM_Save(benchmark::State& state) {
  const std::string path = ScratchPath("saved.bmp");
  RasterImage image;
  MakePicture(image, static_cast<int>(state.range(0)), kPictureWidth, kPictureHeight);
  for (auto _ : state) benchmark::DoNotOptimize(image.SaveToFile(path.c_str()));
  SetPixelCounters(state, kPixels);
}

// Full-colour pixels saved at an indexed depth: every pixel searches the whole table.
void BM_SaveNearestColour(benchmark::State& state) {
  const std::string path = ScratchPath("nearest.bmp");
  RasterImage image;
  MakePicture(image, 24, kSearchWidth, kSearchHeight);
  image.ChangeBitDepth(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(image.SaveToFile(path.c_str()));
  SetPixelCounters(state, std::int64_t{kSearchWidth} * kSearchHeight);
}

BENCHMARK(BM_Load)->ArgName("bits")->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Save)->ArgName("bits")->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SaveNearestColour)->ArgName("bits")->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bwshade::bench
