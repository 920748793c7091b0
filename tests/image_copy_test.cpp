// Copy construction: a deep copy of depth, size, colour table and pixels, and the resolution
// that passes through whole dots per inch.
#include <gtest/gtest.h>

#include "bwshade/image.h"
#include "support/image_fixtures.h"

namespace bwshade {
namespace {

using test::AllPixels;
using test::FillWithPositions;
using test::LoadWithResolution;
using test::PixelBytes;
using test::Quad;

// The copy is compared with the source itself rather than with fixed values, so the check holds at
// each depth whatever the fill stores there.
TEST(ImageCopyTest, CopiesDepthSizeAndEveryPixelWithItsAlpha) {
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    RasterImage source;
    source.Resize(5, 3);
    source.ChangeBitDepth(depth);
    FillWithPositions(source);
    RasterImage copy(source);
    EXPECT_EQ(copy.BitDepth(), depth);
    EXPECT_EQ(copy.Width(), 5);
    EXPECT_EQ(copy.Height(), 3);
    EXPECT_EQ(AllPixels(copy), AllPixels(source));
  }
}

TEST(ImageCopyTest, CopiesEveryEntryOfAColourTableOfItsOwn) {
  for (int depth : {1, 4, 8}) {
    SCOPED_TRACE(depth);
    RasterImage source;
    source.ChangeBitDepth(depth);
    // The first and last entries stand for the whole table; a copy that stopped short would miss
    // the last one.
    const int last = source.PaletteSize() - 1;
    source.SetPaletteEntry(0, Pixel{1, 2, 3, 4});
    source.SetPaletteEntry(last, Pixel{5, 6, 7, 8});
    RasterImage copy(source);
    EXPECT_EQ(PixelBytes(copy.PaletteEntry(0)), (Quad{1, 2, 3, 4}));
    EXPECT_EQ(PixelBytes(copy.PaletteEntry(last)), (Quad{5, 6, 7, 8}));
    // Changing the source after the copy shows whether the two share a table: the copy must still
    // hold the old entry.
    source.SetPaletteEntry(0, Pixel{9, 9, 9, 9});
    EXPECT_EQ(PixelBytes(copy.PaletteEntry(0)), (Quad{1, 2, 3, 4}));
  }
}

TEST(ImageCopyTest, CopyOwnsItsPixels) {
  RasterImage source;
  source.Resize(4, 4);
  FillWithPositions(source);
  RasterImage copy(source);
  // Each image is changed at a different pixel and then the other is checked there, so shared
  // storage would show in both directions.
  copy.PixelAt(2, 3) = Pixel{0, 0, 0, 0};
  source.PixelAt(1, 1) = Pixel{0, 0, 0, 0};
  EXPECT_EQ(PixelBytes(source.PixelAt(2, 3)), PixelBytes(test::PositionPixel(2, 3)));
  EXPECT_EQ(PixelBytes(copy.PixelAt(1, 1)), PixelBytes(test::PositionPixel(1, 1)));
}

struct ResolutionCase {
  int source;
  int copy;
};

TEST(ImageCopyTest, ResolutionPassesThroughWholeDotsPerInch) {
  // The copy converts to dots per inch and back, cutting towards zero both times. 3780 * 0.0254 =
  // 96.01 gives 96, and 96 / 0.0254 = 3779.5 gives 3779. 11811 gives 299.9994, cut to 299, hence
  // 11771. 39 is below one dot per inch and becomes 0, while 5000 is exactly 127 and survives.
  const ResolutionCase cases[] = {{3780, 3779},   {2835, 2834},   {5000, 5000},
                                  {11811, 11771}, {-3780, -3779}, {39, 0}};
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(c.source);
    RasterImage source;
    // The other axis holds 5000, which passes unchanged, and the axes are swapped below, so a
    // mix-up of the two would show.
    LoadWithResolution(source, c.source, 5000);
    RasterImage copy(source);
    EXPECT_EQ(copy.HorizontalResolution(), c.copy);
    EXPECT_EQ(copy.VerticalResolution(), 5000);
    LoadWithResolution(source, 5000, c.source);
    RasterImage second(source);
    EXPECT_EQ(second.HorizontalResolution(), 5000);
    EXPECT_EQ(second.VerticalResolution(), c.copy);
  }
}

TEST(ImageCopyTest, CopyingSetsTheSourcesUnsetResolution) {
  RasterImage source;
  RasterImage copy(source);
  // The source is read only after the copy, because copying is what this test expects to settle
  // its resolution. The copy gets that 3780 after the trip through 96 dots per inch, hence 3779.
  EXPECT_EQ(source.HorizontalResolution(), 3780);
  EXPECT_EQ(source.VerticalResolution(), 3780);
  EXPECT_EQ(copy.HorizontalResolution(), 3779);
  EXPECT_EQ(copy.VerticalResolution(), 3779);
}

}  // namespace
}  // namespace bwshade
