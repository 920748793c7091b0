// Quarter turns against the picture turned by hand, pixel by pixel, on shapes that cross the
// transposes' tiles; what a turn keeps (depth, table, alpha) and swaps (the resolutions).
#include <gtest/gtest.h>

#include <vector>

#include "bwshade/image.h"
#include "support/image_fixtures.h"

namespace bwshade {
namespace {

using test::PixelBytes;
using test::Quad;

// Where source pixel (x, y) lands after `turns` clockwise quarter turns of a width x height
// picture.
void TurnedPosition(int turns, int width, int height, int x, int y, int& tx, int& ty) {
  // In C++ the remainder keeps the sign of the dividend, so 4 is added before the second
  // remainder: -1 gives -1, then 3; 6 gives 2, then 6, then 2.
  switch ((turns % 4 + 4) % 4) {
    case 1:
      // In a 3 x 2 picture (0, 0) goes to (1, 0): the top left corner becomes the top right one of
      // a picture 2 wide and 3 high.
      tx = height - 1 - y;
      ty = x;
      return;
    case 2:
      tx = width - 1 - x;
      ty = height - 1 - y;
      return;
    case 3:
      tx = y;
      ty = width - 1 - x;
      return;
    default:
      tx = x;
      ty = y;
  }
}

TEST(RotateTest, EveryTurnMovesEveryPixelWhereATurnByHandPutsIt) {
  struct Shape {
    int width, height;
  };
  for (const Shape shape : {Shape{1, 1}, Shape{1, 9}, Shape{9, 1}, Shape{3, 2}, Shape{17, 40},
                            Shape{300, 37}, Shape{64, 64}}) {
    RasterImage source;
    ASSERT_TRUE(source.Resize(shape.width, shape.height));
    test::FillWithPositions(source);
    for (const int turns : {0, 1, 2, 3, -1, 6}) {
      SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height << ", " << turns);
      RasterImage image(source);
      ASSERT_TRUE(Rotate(image, turns));
      // The remainder of -1 by 2 is -1, so a comparison with 1 would take that turn for a half
      // turn.
      const bool quarter = turns % 2 != 0;
      ASSERT_EQ(image.Width(), quarter ? shape.height : shape.width);
      ASSERT_EQ(image.Height(), quarter ? shape.width : shape.height);
      // Wrong pixels are counted, so a broken turn of the 300 x 37 shape gives one failure and not
      // up to 11100.
      int misplaced = 0;
      for (int x = 0; x < shape.width; ++x) {
        for (int y = 0; y < shape.height; ++y) {
          int tx = 0, ty = 0;
          TurnedPosition(turns, shape.width, shape.height, x, y, tx, ty);
          if (PixelBytes(image.PixelAt(tx, ty)) != PixelBytes(source.PixelAt(x, y))) ++misplaced;
        }
      }
      EXPECT_EQ(misplaced, 0);
    }
  }
}

TEST(RotateTest, QuarterTurnKeepsTheTableAndSwapsTheResolutions) {
  RasterImage image;
  test::LoadWithResolution(image, 2835, 5905);
  ASSERT_TRUE(image.Resize(4, 2));
  ASSERT_TRUE(image.ChangeBitDepth(4));
  // The alpha is not 0, so a turn that dropped it from the table or the pixel would show.
  ASSERT_TRUE(image.SetPaletteEntry(3, Pixel{9, 8, 7, 6}));
  image.PixelAt(0, 0) = Pixel{9, 8, 7, 6};
  ASSERT_TRUE(Rotate(image, 1));
  EXPECT_EQ(image.BitDepth(), 4);
  EXPECT_EQ(PixelBytes(image.PaletteEntry(3)), (Quad{9, 8, 7, 6}));
  EXPECT_EQ(PixelBytes(image.PixelAt(1, 0)), (Quad{9, 8, 7, 6}));
  EXPECT_EQ(image.HorizontalResolution(), 5905);
  EXPECT_EQ(image.VerticalResolution(), 2835);
  // The picture is now 2 wide and 4 high, so the half turn takes (1, 0) to (0, 3) and leaves the
  // resolutions as they are.
  ASSERT_TRUE(Rotate(image, 2));
  EXPECT_EQ(image.HorizontalResolution(), 5905);
  EXPECT_EQ(PixelBytes(image.PixelAt(0, 3)), (Quad{9, 8, 7, 6}));
}

}  // namespace
}  // namespace bwshade
