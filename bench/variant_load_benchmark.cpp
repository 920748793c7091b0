// Loading the common variants: RLE8, top-down rows and 32-bit bit fields, each made from the
// same picture as the strict loads of load_save_benchmark.cpp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "bwshade/image.h"
#include "bwshade/load_report.h"

namespace bwshade::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes SavedPicture(int depth) {
  RasterImage image;
  MakePicture(image, depth, kPictureWidth, kPictureHeight);
  Bytes bytes;
  image.SaveToMemory(bytes);
  return bytes;
}

// Overwrites four bytes in place, low byte first; the vector must already reach offset + 4, as
// nothing here grows it.
void Put32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Get32(const Bytes& bytes, std::size_t offset) {
  return std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
         std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
}

// The 8-bit picture with its rows coded as RLE8: runs of equal indices, each row ended.
Bytes Rle8Picture() {
  const Bytes plain = SavedPicture(8);
  const std::size_t pixelOffset = Get32(plain, 10);
  // Stored rows are padded to a multiple of 4 bytes, so a width of 5 would take 8; the padding is
  // stepped over and never coded.
  const std::size_t rowLength = (kPictureWidth + 3) / 4 * 4;
  // Headers and colour table are kept as they are, so the coded indices still refer to the same
  // colours.
  Bytes file(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(pixelOffset));
  for (int row = 0; row < kPictureHeight; ++row) {
    const std::uint8_t* indices = &plain[pixelOffset + rowLength * static_cast<std::size_t>(row)];
    for (int x = 0; x < kPictureWidth;) {
      // The count is one byte, hence the cap of 255: 600 equal pixels become runs of 255, 255 and
      // 90. Starting at 1 makes x advance even where neighbours differ.
      int run = 1;
      while (x + run < kPictureWidth && run < 255 && indices[x + run] == indices[x]) ++run;
      file.insert(file.end(), {static_cast<std::uint8_t>(run), indices[x]});
      x += run;
    }
    file.insert(file.end(), {0, 0});
  }
  // Zero then one is the end-of-bitmap mark; compression 1 in the header then declares RLE8.
  file.insert(file.end(), {0, 1});
  Put32(file, 30, 1);
  return file;
}

Bytes TopDownPicture() {
  Bytes file = SavedPicture(24);
  // A negative height declares the top row first. The rows are not reordered, so the picture loads
  // upside down, with the same amount of data.
  Put32(file, 22, static_cast<std::uint32_t>(-kPictureHeight));
  return file;
}

// The 32-bit picture as Windows CE's alpha bit fields: four masks after the 40-byte header.
Bytes BitFieldsPicture() {
  const Bytes plain = SavedPicture(32);
  Bytes file(plain.begin(), plain.begin() + 54);
  for (const std::uint32_t mask : {0x00FF0000U, 0x0000FF00U, 0x000000FFU, 0xFF000000U}) {
    // Room is appended first because Put32 only overwrites.
    file.insert(file.end(), 4, 0);
    Put32(file, file.size() - 4, mask);
  }
  file.insert(file.end(), plain.begin() + 54, plain.end());
  // The rows now start at 54 + 4 * 4 = 70, and compression 6 announces masks that include alpha.
  Put32(file, 10, 70);
  Put32(file, 30, 6);
  return file;
}

// The caller builds the file before the timed loop; a fresh image each pass keeps allocation in
// the measurement.
void LoadVariant(benchmark::State& state, const Bytes& file) {
  for (auto _ : state) {
    RasterImage image;
    LoadReport report;
    benchmark::DoNotOptimize(
        image.LoadFromMemory(file.data(), file.size(), report, BmpDialect::kCommonVariants));
  }
  state.SetItemsProcessed(state.iterations() * kPictureWidth * kPictureHeight);
}

void BM_LoadRle8(benchmark::State& state) { LoadVariant(state, Rle8Picture()); }
void BM_LoadTopDown24(benchmark::State& state) { LoadVariant(state, TopDownPicture()); }
void BM_LoadBitFields32(benchmark::State& state) { LoadVariant(state, BitFieldsPicture()); }

BENCHMARK(BM_LoadRle8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTopDown24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBitFields32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bwshade::bench
