// Single pixels by value and the grey colour table.
#include <gtest/gtest.h>

#include "bwshade/image.h"
#include "support/image_fixtures.h"

namespace bwshade {
namespace {

using test::AllPixels;
using test::FillWithPositions;
using test::PixelBytes;
using test::PositionPixel;
using test::Quad;

struct ClampCase {
  int x, y;
  int expectedX, expectedY;
};

TEST(PixelValuesTest, PixelValueClampsOntoTheNearestEdgePixel) {
  RasterImage image;
  image.Resize(4, 6);
  FillWithPositions(image);
  // Valid positions are x 0..3 and y 0..5, and each axis is clamped on its own: -5, 9 becomes 0,
  // 5, while 4, -1 becomes 3, 0.
  const ClampCase cases[] = {
      {-5, 9, 0, 5}, {2, 3, 2, 3}, {4, -1, 3, 0}, {100, 100, 3, 5}, {-1, 2, 0, 2}};
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(PixelBytes(image.PixelValue(c.x, c.y)),
              PixelBytes(PositionPixel(c.expectedX, c.expectedY)));
  }
}

TEST(PixelValuesTest, StorePixelWritesAllFourBytesInside) {
  RasterImage image;
  image.Resize(4, 6);
  // The last and the first pixel are the extreme positions that still count as inside.
  EXPECT_TRUE(image.StorePixel(3, 5, Pixel{1, 2, 3, 4}));
  EXPECT_TRUE(image.StorePixel(0, 0, Pixel{5, 6, 7, 8}));
  EXPECT_EQ(PixelBytes(image.PixelAt(3, 5)), (Quad{1, 2, 3, 4}));
  EXPECT_EQ(PixelBytes(image.PixelAt(0, 0)), (Quad{5, 6, 7, 8}));
}

TEST(PixelValuesTest, StorePixelOutsideWritesNothing) {
  RasterImage image;
  image.Resize(4, 6);
  FillWithPositions(image);
  const auto before = AllPixels(image);
  // Includes the first position past each edge. StorePixel refuses these, whereas PixelValue would
  // clamp them onto an edge pixel.
  const int outside[][2] = {{-1, 0}, {4, 0}, {0, -1}, {0, 6}, {4, 6}, {-1, -1}};
  for (const auto& position : outside) {
    EXPECT_FALSE(image.StorePixel(position[0], position[1], Pixel{0, 0, 0, 0}))
        << position[0] << ", " << position[1];
  }
  EXPECT_EQ(AllPixels(image), before);
}

TEST(PixelValuesTest, GreyPaletteIsAnEvenRampWithAlphaZero) {
  // Depth and the step between neighbouring greys, 255 / (entries - 1): 255 / 1, 255 / 15 = 17 and
  // 255 / 255 = 1.
  const int steps[][2] = {{1, 255}, {4, 17}, {8, 1}};
  for (const auto& depthAndStep : steps) {
    SCOPED_TRACE(depthAndStep[0]);
    RasterImage image;
    image.ChangeBitDepth(depthAndStep[0]);
    // Spoils the whole table first, alpha included, so an entry that FillGreyPalette failed to
    // write cannot pass by already being right.
    for (int i = 0; i < image.PaletteSize(); ++i) image.SetPaletteEntry(i, Pixel{1, 2, 3, 9});
    EXPECT_TRUE(image.FillGreyPalette());
    for (int i = 0; i < image.PaletteSize(); ++i) {
      const int level = depthAndStep[1] * i;
      ASSERT_EQ(PixelBytes(image.PaletteEntry(i)), (Quad{level, level, level, 0})) << i;
    }
    // The ramp must end at full white: at depth 4 that is 15 * 17 = 255.
    EXPECT_EQ(image.PaletteEntry(image.PaletteSize() - 1).red, 255);
  }
}

TEST(PixelValuesTest, GreyPaletteIsRefusedWithoutColourTable) {
  for (int depth : {16, 24, 32}) {
    RasterImage image;
    image.ChangeBitDepth(depth);
    EXPECT_FALSE(image.FillGreyPalette()) << depth;
    // A refusal must not switch the image to a depth that has a colour table.
    EXPECT_EQ(image.BitDepth(), depth);
  }
}

}  // namespace
}  // namespace bwshade
