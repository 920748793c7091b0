// The shade filter: the brightness threshold in double arithmetic, the untouched last column and
// row, and what the filter leaves of the image besides its pixels.
#include "export/shade_filter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>

#include "bwshade/image.h"
#include "support/bmp_builder.h"

namespace bwshade {
namespace {

using test::PixelBytes;
using Quad = std::array<int, 4>;

// The expected outcome is set by hand in whitened, so a row is judged without calling IsBright.
struct Colour {
  const char* name;
  Pixel pixel;  // blue, green, red, alpha
  bool whitened;
};

const Colour kColours[] = {
    {"grey 128", {128, 128, 128, 0}, false},  // 127.99999999999999 in doubles
    {"grey 129", {129, 129, 129, 1}, true},
    {"grey 127", {127, 127, 127, 2}, false},
    {"red 0, green 192, blue 128", {128, 192, 0, 3}, false},
    {"green", {0, 255, 0, 4}, true},
    {"red", {0, 0, 255, 5}, false},
    {"blue", {255, 0, 0, 6}, false},
    {"yellow", {0, 255, 255, 7}, true},
    {"white", {255, 255, 255, 8}, true},
    {"black", {0, 0, 0, 255}, false},
};

Quad Whitened(const Pixel& pixel) { return {255, 255, 255, pixel.alpha}; }

void Fill(RasterImage& image, const Pixel& pixel) {
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) image.PixelAt(x, y) = pixel;
  }
}

TEST(ShadeFilterTest, FilterWhitensBrightPixelsKeepingAlpha) {
  constexpr int kCount = static_cast<int>(std::size(kColours));
  RasterImage image;
  // Ten table rows give an image 11 wide and 2 high, so columns 0 to 9 of row 0 are all examined.
  // At height 1 the only row would be the skipped one and nothing would be whitened.
  ASSERT_TRUE(image.Resize(kCount + 1, 2));  // a spare last column and row
  for (int x = 0; x < kCount; ++x) image.PixelAt(x, 0) = kColours[x].pixel;
  ApplyBWShade(image);
  for (int x = 0; x < kCount; ++x) {
    const Colour& colour = kColours[x];
    EXPECT_EQ(PixelBytes(image.PixelAt(x, 0)),
              colour.whitened ? Whitened(colour.pixel) : PixelBytes(colour.pixel))
        << colour.name;
  }
}

TEST(ShadeFilterTest, LastColumnAndLastRowKeepTheirColours) {
  const Pixel yellow{0, 255, 255, 9};
  RasterImage image;
  ASSERT_TRUE(image.Resize(4, 3));
  Fill(image, yellow);
  ApplyBWShade(image);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) {
      // The last column is 3 and the last row is 2, so six of the twelve yellow pixels turn white
      // and six stay.
      const bool examined = x < 3 && y < 2;
      EXPECT_EQ(PixelBytes(image.PixelAt(x, y)), examined ? Whitened(yellow) : PixelBytes(yellow))
          << x << ", " << y;
    }
  }
}

TEST(ShadeFilterTest, OneWideOrOneHighImageIsUnchanged) {
  const Pixel green{0, 255, 0, 0};
  // Green is bright enough to be whitened, so a pixel that stays green was skipped.
  for (const std::array<int, 2>& size : {std::array<int, 2>{1, 5}, {5, 1}, {1, 1}}) {
    RasterImage image;
    ASSERT_TRUE(image.Resize(size[0], size[1]));
    Fill(image, green);
    ApplyBWShade(image);
    for (int x = 0; x < size[0]; ++x) {
      for (int y = 0; y < size[1]; ++y) {
        EXPECT_EQ(PixelBytes(image.PixelAt(x, y)), PixelBytes(green)) << x << ", " << y;
      }
    }
  }
}

TEST(ShadeFilterTest, FilterLeavesAOneBitImageOfTheSameSize) {
  RasterImage image;
  // Starting from 8 bits, a depth of 1 afterwards can only be the filter's doing.
  ASSERT_TRUE(image.ChangeBitDepth(8));
  ASSERT_TRUE(image.Resize(3, 7));
  ApplyBWShade(image);
  EXPECT_EQ(image.BitDepth(), 1);
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 7);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(PixelBytes(image.PaletteEntry(0)), (Quad{0, 0, 0, 0}));
  EXPECT_EQ(PixelBytes(image.PaletteEntry(1)), (Quad{255, 255, 255, 0}));
}

}  // namespace
}  // namespace bwshade
