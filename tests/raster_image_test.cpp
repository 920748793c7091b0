// The image record: construction, clamped access, resizing, depths and colour tables.
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "bwshade/image.h"
#include "support/bmp_builder.h"

namespace bwshade {
namespace {

using test::PixelBytes;

// Exercises RasterImage on its own, plus the free functions IsStorableSize and IntegerPower. Each
// test builds its own image, so no state passes between them and their order does not matter.
// Tests of refusals first store pixels or palette entries that differ from the defaults, then make
// the refused call and read them back, because a false result alone would not show that nothing
// changed. PixelBytes gives a pixel as four ints in the order blue, green, red, alpha. White with
// alpha 0 is both the fresh pixel and the answer for a palette entry that is not held.
constexpr std::array<int, 4> kWhiteBytes{255, 255, 255, 0};

// Gives every pixel a colour of its own, so a test can tell which pixel it reached.
void PaintDistinct(RasterImage& image) {
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      // Red 7 and alpha 9 differ from white's 255 and 0, so a painted pixel cannot pass for a
      // fresh one. The casts wrap at 256, so the colours stay distinct only while both sides are
      // at most 256.
      image.PixelAt(x, y) = Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 9};
    }
  }
}

TEST(RasterImageTest, NewImageIsOneWhitePixelAt24Bits) {
  RasterImage image;
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_EQ(image.BitDepth(), 24);
  EXPECT_EQ(image.PaletteSize(), 16777216);
  EXPECT_EQ(PixelBytes(image.PixelAt(0, 0)), kWhiteBytes);
  EXPECT_EQ(PixelBytes(image.PaletteEntry(0)), kWhiteBytes);
}

TEST(RasterImageTest, PixelAtClampsEachCoordinateOntoTheNearestEdge) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(10, 20));
  PaintDistinct(image);
  struct Case {
    int x, y, expectedX, expectedY;
  };
  // Valid coordinates run from 0 to 9 across and from 0 to 19 down. For (-5, 1000) x rises to 0
  // while y drops to 19, each independently of the other.
  const Case cases[] = {
      {-5, 1000, 0, 19},         {10, 0, 9, 0}, {3, 4, 3, 4}, {INT_MIN, INT_MIN, 0, 0},
      {INT_MAX, INT_MAX, 9, 19}, {9, -1, 9, 0},
  };
  for (const Case& c : cases) {
    // Equal addresses prove that both calls reach the same stored pixel, which equal colours alone
    // would not.
    EXPECT_EQ(&image.PixelAt(c.x, c.y), &image.PixelAt(c.expectedX, c.expectedY))
        << c.x << ", " << c.y;
    EXPECT_EQ(image.PixelAt(c.x, c.y).blue, c.expectedX);
    EXPECT_EQ(image.PixelAt(c.x, c.y).green, c.expectedY);
  }
}

TEST(RasterImageTest, WritesThroughPixelAtReachTheStoredPixel) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(3, 3));
  image.PixelAt(1, 2) = Pixel{1, 2, 3, 4};
  // Reads the column directly: pixel (x, y) is element y of column x. Pixel (2, 1) must stay
  // white, which catches swapped coordinates.
  EXPECT_EQ(PixelBytes(image.ColumnPixels(1)[2]), (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(PixelBytes(image.PixelAt(2, 1)), kWhiteBytes);
}

TEST(RasterImageTest, ResizeGivesWhitePixelsWithAlphaZeroAndDiscardsOldOnes) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(2, 2));
  PaintDistinct(image);
  // Only the width grows here, so old columns would still have the right length; if one survived,
  // (0, 0) would read 0, 0, 7, 9 instead of white.
  ASSERT_TRUE(image.Resize(3, 2));
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 2; ++y) EXPECT_EQ(PixelBytes(image.PixelAt(x, y)), kWhiteBytes) << x << y;
  }
}

TEST(RasterImageTest, ResizeKeepsDepthAndPalette) {
  RasterImage image;
  ASSERT_TRUE(image.ChangeBitDepth(4));
  ASSERT_TRUE(image.SetPaletteEntry(3, Pixel{1, 2, 3, 4}));
  ASSERT_TRUE(image.Resize(5, 7));
  EXPECT_EQ(image.BitDepth(), 4);
  EXPECT_EQ(PixelBytes(image.PaletteEntry(3)), (std::array<int, 4>{1, 2, 3, 4}));
}

TEST(RasterImageTest, RefusedResizeKeepsSizeAndPixels) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(4, 3));
  PaintDistinct(image);
  // Sizes below 1, and sizes beyond the limit of 2^28 pixels or 2^26 columns.
  const std::array<std::array<int, 2>, 9> refused{{{0, 5},
                                                   {5, -1},
                                                   {0, 0},
                                                   {INT_MIN, 1},
                                                   {1 << 26, 1},
                                                   {INT_MAX, 1},
                                                   {1, INT_MAX},
                                                   {1 << 14, (1 << 14) + 1},
                                                   {65536, 65536}}};
  // The method and the free function must agree on every size. 65536 x 65536 is 2^32, which
  // becomes 0 in 32-bit arithmetic, so the pixel count has to be checked without wrapping.
  for (const auto& size : refused) {
    EXPECT_FALSE(image.Resize(size[0], size[1])) << size[0] << " x " << size[1];
    EXPECT_FALSE(IsStorableSize(size[0], size[1])) << size[0] << " x " << size[1];
  }
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 3);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(image.PixelAt(x, y).blue, x);
      EXPECT_EQ(image.PixelAt(x, y).green, y);
    }
  }
}

// The two limits treat their own value differently: exactly 2^28 pixels are allowed, but exactly
// 2^26 columns are not, so the widest image has 2^26 - 1 columns.
TEST(RasterImageTest, SizeLimitAdmitsItsBoundaries) {
  EXPECT_TRUE(IsStorableSize(1, 1));
  EXPECT_TRUE(IsStorableSize((1 << 26) - 1, 1));
  EXPECT_TRUE(IsStorableSize(1 << 14, 1 << 14));
  EXPECT_TRUE(IsStorableSize(1, 1 << 28));
  EXPECT_FALSE(IsStorableSize(1, (1 << 28) + 1));
}

TEST(RasterImageTest, ChangeBitDepthRefusesOtherDepthsAndKeepsEverything) {
  RasterImage image;
  ASSERT_TRUE(image.ChangeBitDepth(8));
  // An accepted change refills the table even at the same depth, so this entry survives only if a
  // refused change leaves the table alone.
  ASSERT_TRUE(image.SetPaletteEntry(5, Pixel{9, 8, 7, 6}));
  for (int depth : {0, 2, 3, 15, 25, 64, -8}) {
    EXPECT_FALSE(image.ChangeBitDepth(depth)) << depth;
  }
  EXPECT_EQ(image.BitDepth(), 8);
  EXPECT_EQ(PixelBytes(image.PaletteEntry(5)), (std::array<int, 4>{9, 8, 7, 6}));
}

TEST(RasterImageTest, ChangeBitDepthKeepsPixelsAndGovernsThePalette) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(3, 2));
  PaintDistinct(image);
  image.PixelAt(2, 1).alpha = 200;
  // Ends with 8 after 32, so a table must come back after depths that have none. Pixels are
  // painted once before the loop and checked after it, so they have to survive all seven changes.
  for (int depth : {1, 4, 8, 16, 24, 32, 8}) {
    ASSERT_TRUE(image.ChangeBitDepth(depth)) << depth;
    EXPECT_EQ(image.BitDepth(), depth);
    const bool indexed = depth <= 8;
    EXPECT_EQ(image.SetPaletteEntry(0, Pixel{1, 1, 1, 1}), indexed) << depth;
    EXPECT_EQ(PixelBytes(image.PaletteEntry(0)),
              indexed ? (std::array<int, 4>{1, 1, 1, 1}) : kWhiteBytes)
        << depth;
  }
  EXPECT_EQ(image.PixelAt(1, 0).blue, 1);
  EXPECT_EQ(image.PixelAt(2, 1).green, 1);
  EXPECT_EQ(image.PixelAt(2, 1).alpha, 200);
}

TEST(RasterImageTest, ChangeBitDepthToTheSameDepthRestoresTheStandardTable) {
  RasterImage image;
  ASSERT_TRUE(image.ChangeBitDepth(8));
  // Every entry is overwritten first, so one that the refill skipped would still read 3, 3, 3, 3.
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(image.SetPaletteEntry(i, Pixel{3, 3, 3, 3}));
  ASSERT_TRUE(image.ChangeBitDepth(8));
  EXPECT_EQ(PixelBytes(image.PaletteEntry(7)), (std::array<int, 4>{192, 192, 192, 0}));
  // Unequal channels, blue 0, green 32 and red 64, also pin the channel order, which the grey
  // entries cannot do.
  EXPECT_EQ(PixelBytes(image.PaletteEntry(10)), (std::array<int, 4>{0, 32, 64, 0}));
  EXPECT_EQ(PixelBytes(image.PaletteEntry(248)), (std::array<int, 4>{128, 128, 128, 0}));
}

TEST(RasterImageTest, PaletteSizeFollowsTheDepthWith32BitsAs24) {
  RasterImage image;
  const std::array<std::array<int, 2>, 6> sizes{
      {{1, 2}, {4, 16}, {8, 256}, {16, 65536}, {24, 16777216}, {32, 16777216}}};
  for (const auto& [depth, size] : sizes) {
    ASSERT_TRUE(image.ChangeBitDepth(depth));
    EXPECT_EQ(image.PaletteSize(), size) << depth;
  }
}

TEST(RasterImageTest, PaletteEntriesOutsideTheTableAreNotHeld) {
  RasterImage image;
  ASSERT_TRUE(image.ChangeBitDepth(4));
  const Pixel colour{10, 20, 30, 40};
  // 16 is the first index past a 4-bit table, while 255 would be valid at 8 bits, so the bound has
  // to follow the current depth.
  for (int index : {16, 17, 255, INT_MAX, -1, INT_MIN}) {
    EXPECT_FALSE(image.SetPaletteEntry(index, colour)) << index;
    EXPECT_EQ(PixelBytes(image.PaletteEntry(index)), kWhiteBytes) << index;
  }
  ASSERT_TRUE(image.SetPaletteEntry(3, colour));
  EXPECT_EQ(PixelBytes(image.PaletteEntry(3)), (std::array<int, 4>{10, 20, 30, 40}));
  ASSERT_TRUE(image.SetPaletteEntry(15, colour));
  EXPECT_EQ(PixelBytes(image.PaletteEntry(15)), (std::array<int, 4>{10, 20, 30, 40}));
  // The neighbour of the last entry keeps its standard colour, so the write to 15 touched nothing
  // else.
  EXPECT_EQ(PixelBytes(image.PaletteEntry(14)), (std::array<int, 4>{255, 255, 0, 0}));
}

TEST(RasterImageTest, DepthsWithoutTableHoldNoEntry) {
  RasterImage image;
  for (int depth : {16, 24, 32}) {
    ASSERT_TRUE(image.ChangeBitDepth(depth));
    EXPECT_FALSE(image.SetPaletteEntry(0, Pixel{1, 2, 3, 4})) << depth;
    EXPECT_EQ(PixelBytes(image.PaletteEntry(0)), kWhiteBytes) << depth;
    EXPECT_FALSE(image.FillStandardPalette()) << depth;
  }
}

TEST(RasterImageTest, FillStandardPaletteOverwritesEveryEntry) {
  RasterImage image;
  ASSERT_TRUE(image.ChangeBitDepth(1));
  ASSERT_TRUE(image.SetPaletteEntry(0, Pixel{5, 5, 5, 5}));
  ASSERT_TRUE(image.SetPaletteEntry(1, Pixel{6, 6, 6, 6}));
  EXPECT_TRUE(image.FillStandardPalette());
  EXPECT_EQ(PixelBytes(image.PaletteEntry(0)), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(PixelBytes(image.PaletteEntry(1)), kWhiteBytes);
}

TEST(IntegerPowerTest, WrapsModulo2To32) {
  struct Case {
    int base, exponent, expected;
  };
  // An exponent of 0 or less gives 1, whatever the base. Larger results keep their low 32 bits,
  // read as signed: 10^10 less 2 * 2^32 is 1410065408, 2^31 becomes INT_MIN and 2^32 becomes 0.
  const Case cases[] = {
      {2, 0, 1},        {7, -3, 1},           {0, 0, 1},        {2, 1, 2},           {2, 8, 256},
      {2, 24, 1 << 24}, {3, 4, 81},           {-2, 3, -8},      {2, 31, INT_MIN},    {2, 32, 0},
      {2, 40, 0},       {10, 10, 1410065408}, {-1, INT_MIN, 1}, {3, 21, 1870418611},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerPower(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
  }
}

}  // namespace
}  // namespace bwshade
