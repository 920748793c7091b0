// The image record: construction, clamped access, resizing, depths and colour tables.
#include <gtest/gtest.h>

#include <array>

#include "bwshade/image.h"

namespace bwshade {
namespace {

TEST(RasterImageTest, NewImageIsOneWhitePixelAt24Bits) {
  RasterImage image;
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_EQ(image.BitDepth(), 24);
  EXPECT_EQ(image.PaletteSize(), 16777216);
  const Pixel pixel = image.PixelAt(0, 0);
  EXPECT_EQ((std::array<int, 4>{pixel.blue, pixel.green, pixel.red, pixel.alpha}),
            (std::array<int, 4>{255, 255, 255, 0}));
}

}  // namespace
}  // namespace bwshade
