// The shade filter decides most pixels from an integer sum; this checks every one of the 2^24
// colours against the double formula itself, through the filter as the export runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bwshade/image.h"
#include "export/shade_filter.h"

namespace bwshade {
namespace {

constexpr int kSide = 4096;  // 4096 x 4096 colours, plus the column and row the filter skips
constexpr std::uint8_t kAlpha = 0x5A;

Pixel ColourNumber(int number) {
  return Pixel{static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
               static_cast<std::uint8_t>(number >> 16), kAlpha};
}

TEST(ShadeDecisionTest, EveryColourIsDecidedAsTheDoubleFormulaDecides) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(kSide + 1, kSide + 1));
  for (int x = 0; x < kSide; ++x) {
    Pixel* column = image.ColumnPixels(x);
    for (int y = 0; y < kSide; ++y) column[y] = ColourNumber(x * kSide + y);
  }
  ApplyBWShade(image);

  int mismatches = 0;
  int whitened = 0;
  for (int x = 0; x < kSide; ++x) {
    const Pixel* column = image.ColumnPixels(x);
    for (int y = 0; y < kSide; ++y) {
      const Pixel original = ColourNumber(x * kSide + y);
      const bool bright = IsBright(original);
      const Pixel expected = bright ? Pixel{255, 255, 255, kAlpha} : original;
      const Pixel& got = column[y];
      const bool same = got.blue == expected.blue && got.green == expected.green &&
                        got.red == expected.red && got.alpha == expected.alpha;
      if (!same && ++mismatches <= 5) {
        ADD_FAILURE() << "colour red " << int{original.red} << " green " << int{original.green}
                      << " blue " << int{original.blue} << (bright ? " not whitened" : " changed");
      }
      whitened += bright ? 1 : 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Both outcomes occur in plenty, so the comparison above examined both branches.
  EXPECT_GT(whitened, 1 << 22);
  EXPECT_LT(whitened, 3 << 22);
}

// The export shades a 24-bit file's rows where they lie, 3 bytes a pixel, 16 pixels at a time
// where it can: all 2^24 colours in rows of an odd length, so that every row ends in a part group.
TEST(ShadeDecisionTest, EveryThreeBytePixelIsDecidedAsTheDoubleFormulaDecides) {
  constexpr int kColours = 1 << 24;
  constexpr int kRowPixels = 4093;
  std::vector<std::uint8_t> bytes(std::size_t{3} * kColours);
  for (int number = 0; number < kColours; ++number) {
    const Pixel colour = ColourNumber(number);
    std::uint8_t* pixel = &bytes[std::size_t{3} * static_cast<std::size_t>(number)];
    pixel[0] = colour.blue;
    pixel[1] = colour.green;
    pixel[2] = colour.red;
  }
  for (int first = 0; first < kColours; first += kRowPixels) {
    ShadeBgrBytes(&bytes[std::size_t{3} * static_cast<std::size_t>(first)],
                  std::min(kRowPixels, kColours - first));
  }
  int mismatches = 0;
  for (int number = 0; number < kColours; ++number) {
    const Pixel original = ColourNumber(number);
    const std::uint8_t* got = &bytes[std::size_t{3} * static_cast<std::size_t>(number)];
    const Pixel expected = IsBright(original) ? Pixel{255, 255, 255, 0} : original;
    if ((got[0] != expected.blue || got[1] != expected.green || got[2] != expected.red) &&
        ++mismatches <= 5) {
      ADD_FAILURE() << "colour red " << int{original.red} << " green " << int{original.green}
                    << " blue " << int{original.blue};
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The threshold cases of the formula, among them sums that are exactly 128 in real numbers.
TEST(ShadeDecisionTest, ExactHalfwaySumsFollowTheDoubleOrder) {
  struct Case {
    Pixel colour;
    bool whitened;
  };
  const Case cases[] = {
      {{128, 128, 128, 0}, false},  // 127.99999999999999
      {{128, 192, 0, 0}, false},    // red 0, green 192, blue 128: also just below 128
      {{129, 129, 129, 0}, true},  {{127, 127, 127, 0}, false}, {{0, 255, 0, 0}, true},
      {{0, 0, 255, 0}, false},     {{255, 0, 0, 0}, false},     {{0, 255, 255, 0}, true},
  };
  RasterImage image;
  ASSERT_TRUE(image.Resize(2, 2));
  for (const Case& c : cases) {
    image.PixelAt(0, 0) = c.colour;
    ApplyBWShade(image);
    const Pixel got = image.PixelAt(0, 0);
    const bool white = got.blue == 255 && got.green == 255 && got.red == 255;
    EXPECT_EQ(white, c.whitened) << "red " << int{c.colour.red} << " green " << int{c.colour.green}
                                 << " blue " << int{c.colour.blue};
    EXPECT_EQ(IsBright(c.colour), c.whitened);
  }
}

}  // namespace
}  // namespace bwshade
