// Small in-memory images for tests: pixels as comparable byte arrays, images with a pixel of
// their own at every position, and resolutions that only a load can set.
#ifndef BWSHADE_TESTS_SUPPORT_IMAGE_FIXTURES_H
#define BWSHADE_TESTS_SUPPORT_IMAGE_FIXTURES_H

#include <array>
#include <cstdint>
#include <vector>

#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

namespace bwshade::test {

// A pixel's four bytes as PixelBytes gives them: blue, green, red, alpha.
using Quad = std::array<int, 4>;

inline Pixel Grey(int level, int alpha = 0) {
  const auto value = static_cast<std::uint8_t>(level);
  return Pixel{value, value, value, static_cast<std::uint8_t>(alpha)};
}

// A pixel that names its position: red x, green y, blue 100 + x + y + 37 * (y / 256), alpha 1,
// all modulo 256; blue tells apart rows that are a multiple of 256 apart.
// An image of width x height pixels, all colour (empty when it cannot be had).
inline RasterImage FlatImage(int width, int height, Pixel colour) {
  RasterImage image;
  if (!image.Resize(width, height)) return image;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) image.PixelAt(x, y) = colour;
  }
  return image;
}

inline Pixel PositionPixel(int x, int y) {
  return Pixel{static_cast<std::uint8_t>(100 + x + y + 37 * (y / 256)),
               static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), 1};
}

inline void FillWithPositions(RasterImage& image) {
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) image.PixelAt(x, y) = PositionPixel(x, y);
  }
}

// Every pixel, column by column, for comparing whole images.
inline std::vector<Quad> AllPixels(const RasterImage& image) {
  std::vector<Quad> pixels;
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) pixels.push_back(PixelBytes(image.PixelAt(x, y)));
  }
  return pixels;
}

// Loads a 1 x 1 24-bit file stating the given pixels per metre, the one way to set any value.
inline void LoadWithResolution(RasterImage& image, std::int32_t horizontal, std::int32_t vertical) {
  BmpFields fields;
  fields.biXPelsPerMeter = horizontal;
  fields.biYPelsPerMeter = vertical;
  fields.pixels = {10, 20, 30, 0};
  const ScratchDirectory directory;
  image.LoadFromFile(directory.Write("resolution.bmp", BuildBmp(fields)).c_str());
}

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_SUPPORT_IMAGE_FIXTURES_H
