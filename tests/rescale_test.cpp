// Rescaling: the new size of every mode, the bilinear values in their exact double arithmetic,
// the edge passes, the corner's alpha, refusals and the copy's effect on the resolution.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "bwshade/image.h"
#include "support/image_fixtures.h"

namespace bwshade {
namespace {

using test::AllPixels;
using test::FillWithPositions;
using test::Grey;
using test::LoadWithResolution;
using test::PixelBytes;
using test::Quad;

struct SizeCase {
  int width, height;
  char mode;
  int n;
  int newWidth, newHeight;
};

TEST(RescaleTest, NewSizeOfEveryMode) {
  const SizeCase cases[] = {
      {5, 3, 'P', 50, 2, 1},   {5, 3, 'P', 0, 1, 1},    {5, 3, 'P', 100, 5, 3},
      {5, 3, 'p', 200, 10, 6}, {5, 3, 'P', -50, 1, 1},  {3, 15, 'W', 49, 49, 244},
      {3, 15, 'w', 6, 6, 30},  {4, 3, 'W', 0, 1, 1},    {10, 1, 'H', 3, 30, 3},
      {4, 3, 'h', -3, 1, 1},   {4, 3, 'F', 8, 8, 6},    {3, 4, 'F', 8, 6, 8},
      {7, 7, 'F', 61, 60, 61}, {7, 7, 'H', 61, 60, 61}, {7, 7, 'W', 61, 61, 60},
      {4, 3, 'f', 8, 8, 6},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " " << c.mode << " " << c.n);
    RasterImage image;
    image.Resize(c.width, c.height);
    ASSERT_TRUE(Rescale(image, c.mode, c.n));
    EXPECT_EQ(image.Width(), c.newWidth);
    EXPECT_EQ(image.Height(), c.newHeight);
  }
}

// A 4-bit image with a colour table of its own, to show that a refusal leaves everything.
void MakeIndexedImage(RasterImage& image) {
  image.Resize(3, 2);
  image.ChangeBitDepth(4);
  image.SetPaletteEntry(5, Pixel{1, 2, 3, 4});
  FillWithPositions(image);
}

void ExpectUnchangedIndexedImage(RasterImage& image) {
  RasterImage expected;
  MakeIndexedImage(expected);
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.BitDepth(), 4);
  EXPECT_EQ(PixelBytes(image.PaletteEntry(5)), (Quad{1, 2, 3, 4}));
  EXPECT_EQ(AllPixels(image), AllPixels(expected));
  EXPECT_EQ(image.HorizontalResolution(), 3780) << "the copy still reads the resolution";
  EXPECT_EQ(image.VerticalResolution(), 3780);
}

TEST(RescaleTest, UnknownModeIsRefusedAndChangesNothingButTheResolution) {
  for (char mode : {'X', '1', '\0', ' ', static_cast<char>(0xD0)}) {
    SCOPED_TRACE(static_cast<int>(mode));
    RasterImage image;
    MakeIndexedImage(image);
    EXPECT_FALSE(Rescale(image, mode, 2));
    ExpectUnchangedIndexedImage(image);
  }
}

struct RefusedCase {
  int width, height;
  char mode;
  int n;
};

TEST(RescaleTest, SizeThatCannotBeHeldIsRefused) {
  const RefusedCase cases[] = {
      {2, 1, 'P', 1 << 30},     // 2 * n does not fit 32 bits
      {3, 2, 'P', -(1 << 30)},  // nor does -3 * 2^30
      {3, 2, 'P', 100000000},   // the product fits, the 3 million x 2 million result does not
      {3, 2, 'W', 1 << 26},     // width at the limit
      {3, 2, 'W', 30000},       // 30000 x 20000 pixels
      {3, 2, 'H', 2000000000},  // a width far beyond 32 bits
      {3, 2, 'F', 2147483647},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.n);
    RasterImage image;
    MakeIndexedImage(image);
    EXPECT_FALSE(Rescale(image, c.mode, c.n));
    ExpectUnchangedIndexedImage(image);
  }
}

// Grey levels of a row-major table into a width x height image.
void FillGreyLevels(RasterImage& image, int width, int height, const std::vector<int>& levels) {
  image.Resize(width, height);
  auto level = levels.begin();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.PixelAt(x, y) = Grey(*level++);
  }
}

std::vector<int> GreyLevels(RasterImage& image) {
  std::vector<int> levels;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel pixel = image.PixelAt(x, y);
      EXPECT_TRUE(pixel.red == pixel.green && pixel.green == pixel.blue) << x << ", " << y;
      levels.push_back(pixel.red);
    }
  }
  return levels;
}

struct LevelsCase {
  int width, height;
  std::vector<int> levels;
  char mode;
  int n;
  int newWidth, newHeight;
  std::vector<int> expected;
};

TEST(RescaleTest, BilinearLevelsOfSmallImages) {
  const LevelsCase cases[] = {
      {3, 1, {0, 100, 200}, 'W', 5, 5, 1, {0, 50, 100, 150, 200}},
      {3, 1, {0, 100, 200}, 'W', 2, 2, 1, {0, 200}},
      {1, 3, {0, 100, 200}, 'H', 5, 1, 5, {0, 50, 100, 150, 200}},
      {2, 2, {0, 100, 200, 40}, 'P', 150, 3, 3, {0, 50, 100, 100, 85, 70, 200, 120, 40}},
      // One column wide: every target column repeats it.
      {1,
       2,
       {0, 90},
       'W',
       3,
       3,
       6,
       {0, 0, 0, 18, 18, 18, 36, 36, 36, 54, 54, 54, 72, 72, 72, 90, 90, 90}},
      // One pixel wide from the source's last column (the first is white), blended between rows.
      {2,
       10,
       {255, 0, 255, 10, 255, 20, 255, 30, 255, 40, 255, 50, 255, 60, 255, 70, 255, 80, 255, 90},
       'W',
       1,
       1,
       5,
       {0, 22, 45, 67, 90}},
      // One pixel high from the source's last row (the first is white), blended between columns.
      {10,
       2,
       {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90},
       'H',
       1,
       5,
       1,
       {0, 22, 45, 67, 90}},
  };
  for (const LevelsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " " << c.mode << " " << c.n);
    RasterImage image;
    FillGreyLevels(image, c.width, c.height, c.levels);
    ASSERT_TRUE(Rescale(image, c.mode, c.n));
    ASSERT_EQ(image.Width(), c.newWidth);
    ASSERT_EQ(image.Height(), c.newHeight);
    EXPECT_EQ(GreyLevels(image), c.expected);
  }
}

struct UniformCase {
  int level;
  int n;
  int x, y;
  Quad expected;
};

// A 2 x 2 image of one grey rescaled with mode W: the weights and sums, each formed in its exact
// order, fall just short of the level at some positions, and truncation shows it.
TEST(RescaleTest, UniformAreasComeOutInTheExactArithmetic) {
  const UniformCase cases[] = {
      {3, 6, 2, 1, {2, 3, 3, 0}},      // tx 0.4, ty 0.2: blue's own grouping falls short
      {15, 4, 1, 2, {15, 15, 15, 0}},  // w00 as ((1 - tx) - ty) + w11, not (1 - tx)(1 - ty)
      {21, 4, 2, 1, {20, 20, 20, 0}},  // w01 as ty - w11
      {15, 4, 2, 1, {14, 14, 14, 0}},  // w10 as tx - w11
  };
  for (const UniformCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " W " << c.n);
    RasterImage image;
    FillGreyLevels(image, 2, 2, {c.level, c.level, c.level, c.level});
    ASSERT_TRUE(Rescale(image, 'W', c.n));
    ASSERT_EQ(image.Height(), c.n);
    EXPECT_EQ(PixelBytes(image.PixelAt(c.x, c.y)), c.expected);
  }
}

TEST(RescaleTest, OnlyTheCornerKeepsItsAlpha) {
  RasterImage image;
  image.Resize(2, 2);
  image.PixelAt(0, 0) = Grey(0, 7);
  image.PixelAt(1, 0) = Grey(100, 8);
  image.PixelAt(0, 1) = Grey(200, 9);
  image.PixelAt(1, 1) = Grey(40, 10);
  ASSERT_TRUE(Rescale(image, 'P', 150));
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(image.PixelAt(x, y).alpha, x == 2 && y == 2 ? 10 : 0) << x << ", " << y;
    }
  }
}

TEST(RescaleTest, OwnSizeKeepsEveryColourAcrossManyRows) {
  // Tall enough for the rows to be worked through in several bands.
  constexpr int kWidth = 3;
  constexpr int kHeight = 1500;
  RasterImage image;
  image.Resize(kWidth, kHeight);
  FillWithPositions(image);
  image.PixelAt(kWidth - 1, kHeight - 1).alpha = 77;
  RasterImage original(image);
  ASSERT_TRUE(Rescale(image, 'W', kWidth));
  ASSERT_EQ(image.Height(), kHeight);
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      Quad expected = PixelBytes(original.PixelAt(x, y));
      if (x != kWidth - 1 || y != kHeight - 1) expected[3] = 0;
      ASSERT_EQ(PixelBytes(image.PixelAt(x, y)), expected) << x << ", " << y;
    }
  }
}

TEST(RescaleTest, ShrinkingOntoWholePositionsPicksSourcePixelsAcrossManyRows) {
  // 5 x 1999 to 2 x 1000: target (j, i) samples source (4j, 2i) exactly, in several bands.
  RasterImage image;
  image.Resize(5, 1999);
  FillWithPositions(image);
  RasterImage original(image);
  ASSERT_TRUE(Rescale(image, 'H', 1000));
  ASSERT_EQ(image.Width(), 2);
  ASSERT_EQ(image.Height(), 1000);
  for (int x = 0; x < 2; ++x) {
    for (int y = 0; y < 1000; ++y) {
      Quad expected = PixelBytes(original.PixelAt(4 * x, 2 * y));
      if (x != 1 || y != 999) expected[3] = 0;
      ASSERT_EQ(PixelBytes(image.PixelAt(x, y)), expected) << x << ", " << y;
    }
  }
}

TEST(RescaleTest, OnePixelResultIsTheOldBottomRightPixel) {
  RasterImage image;
  image.Resize(5, 3);
  FillWithPositions(image);
  image.PixelAt(4, 2).alpha = 33;
  ASSERT_TRUE(Rescale(image, 'P', 1));
  ASSERT_EQ(image.Width(), 1);
  ASSERT_EQ(image.Height(), 1);
  Quad expected = PixelBytes(test::PositionPixel(4, 2));
  expected[3] = 33;
  EXPECT_EQ(PixelBytes(image.PixelAt(0, 0)), expected);
}

// A 1 x 1 image holds its pixel inside itself: growing from one and shrinking to one hand storage
// between the image and the result without either keeping the other's inner pixel.
TEST(RescaleTest, OnePixelImagesGrowAndShrinkThroughStorageOfTheirOwn) {
  RasterImage image;
  image.PixelAt(0, 0) = Pixel{10, 20, 30, 0};
  ASSERT_TRUE(Rescale(image, 'P', 300));
  ASSERT_EQ(image.Width(), 3);
  RasterImage moved(std::move(image));
  EXPECT_EQ(PixelBytes(moved.PixelAt(2, 2)), (Quad{10, 20, 30, 0}));
  ASSERT_TRUE(Rescale(moved, 'W', 1));
  ASSERT_EQ(moved.Height(), 1);
  RasterImage copy(static_cast<const RasterImage&>(moved));
  EXPECT_EQ(PixelBytes(copy.PixelAt(0, 0)), PixelBytes(moved.PixelAt(0, 0)));
}

TEST(RescaleTest, IndexedImageIsResampledFromItsColoursTo24Bits) {
  // Growing to 3 x 1 blends the two colours; shrinking to 1 x 1 keeps the right one.
  const struct {
    int n;
    int x;
    Quad expected;
  } cases[] = {{3, 1, {30, 40, 50, 0}}, {1, 0, {50, 60, 70, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    RasterImage image;
    image.Resize(2, 1);
    image.ChangeBitDepth(8);
    image.PixelAt(0, 0) = Pixel{10, 20, 30, 0};
    image.PixelAt(1, 0) = Pixel{50, 60, 70, 0};
    ASSERT_TRUE(Rescale(image, 'W', c.n));
    EXPECT_EQ(image.BitDepth(), 24);
    EXPECT_EQ(PixelBytes(image.PaletteEntry(0)), (Quad{255, 255, 255, 0})) << "no colour table";
    EXPECT_EQ(PixelBytes(image.PixelAt(c.x, 0)), c.expected);
  }
}

TEST(RescaleTest, UnsetResolutionBecomes3780AndASetOneStays) {
  RasterImage unset;
  ASSERT_TRUE(Rescale(unset, 'P', 100));
  EXPECT_EQ(unset.HorizontalResolution(), 3780);
  EXPECT_EQ(unset.VerticalResolution(), 3780);
  RasterImage set;
  LoadWithResolution(set, 2835, 5000);
  ASSERT_TRUE(Rescale(set, 'P', 300));
  EXPECT_EQ(set.HorizontalResolution(), 2835);
  EXPECT_EQ(set.VerticalResolution(), 5000);
}

}  // namespace
}  // namespace bwshade
