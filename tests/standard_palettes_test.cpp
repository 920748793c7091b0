// The three standard colour tables installed at 1, 4 and 8 bits per pixel.
#include <gtest/gtest.h>

#include <array>

#include "bwshade/image.h"

namespace bwshade {
namespace {

using Rgb = std::array<int, 3>;

Rgb RedGreenBlue(const Pixel& pixel) { return {pixel.red, pixel.green, pixel.blue}; }

// The table of a fresh image at depth, after its entries were first spoiled, so that every entry
// checked must have been written by FillStandardPalette.
void InstallStandardTable(RasterImage& image, int depth) {
  // A failed ASSERT leaves only this helper, so the calling test still goes on to its own checks.
  ASSERT_TRUE(image.ChangeBitDepth(depth));
  for (int i = 0; i < image.PaletteSize(); ++i) image.SetPaletteEntry(i, Pixel{1, 2, 3, 4});
  ASSERT_TRUE(image.FillStandardPalette());
}

void ExpectAlphaZeroEverywhere(const RasterImage& image) {
  for (int i = 0; i < image.PaletteSize(); ++i) EXPECT_EQ(image.PaletteEntry(i).alpha, 0) << i;
}

TEST(StandardPaletteTest, OneBitIsBlackThenWhite) {
  RasterImage image;
  InstallStandardTable(image, 1);
  EXPECT_EQ(RedGreenBlue(image.PaletteEntry(0)), (Rgb{0, 0, 0}));
  EXPECT_EQ(RedGreenBlue(image.PaletteEntry(1)), (Rgb{255, 255, 255}));
  ExpectAlphaZeroEverywhere(image);
}

TEST(StandardPaletteTest, FourBitsAreTheSixteenSystemColours) {
  // Bits 0, 1 and 2 of the index switch on red, green and blue, at 128 for entries 0 to 7 and at
  // 255 from 9 on: entry 3 is red plus green at 128, entry 12 is blue at 255. Entry 8, the lighter
  // grey, breaks the pattern.
  const Rgb expected[16] = {
      {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
      {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  };
  RasterImage image;
  InstallStandardTable(image, 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(RedGreenBlue(image.PaletteEntry(i)), expected[i]) << i;
  ExpectAlphaZeroEverywhere(image);
}

TEST(StandardPaletteTest, EightBitsHaveTwentyFixedColoursAroundTheCube) {
  // Ten entries sit at each end, leaving 10 to 245 for the cube. The greys differ from the 4-bit
  // order: entry 7 is the 192 grey here, and the 128 grey is at 248.
  const std::array<std::pair<int, Rgb>, 20> fixed{{
      {0, {0, 0, 0}},         {1, {128, 0, 0}},     {2, {0, 128, 0}},       {3, {128, 128, 0}},
      {4, {0, 0, 128}},       {5, {128, 0, 128}},   {6, {0, 128, 128}},     {7, {192, 192, 192}},
      {8, {192, 220, 192}},   {9, {166, 202, 240}}, {246, {255, 251, 240}}, {247, {160, 160, 164}},
      {248, {128, 128, 128}}, {249, {255, 0, 0}},   {250, {0, 255, 0}},     {251, {255, 255, 0}},
      {252, {0, 0, 255}},     {253, {255, 0, 255}}, {254, {0, 255, 255}},   {255, {255, 255, 255}},
  }};
  RasterImage image;
  InstallStandardTable(image, 8);
  for (const auto& [index, colour] : fixed) {
    EXPECT_EQ(RedGreenBlue(image.PaletteEntry(index)), colour) << index;
  }
  ExpectAlphaZeroEverywhere(image);
}

TEST(StandardPaletteTest, EightBitCubeHasRedFastestThenGreenThenBlue) {
  RasterImage image;
  InstallStandardTable(image, 8);
  // An index is the red step + 8 * green step + 64 * blue step, so 245 = 5 + 8 * 6 + 64 * 3 gives
  // red 5 * 32 = 160, green 6 * 32 = 192 and blue 3 * 64 = 192.
  EXPECT_EQ(RedGreenBlue(image.PaletteEntry(10)), (Rgb{64, 32, 0}));
  EXPECT_EQ(RedGreenBlue(image.PaletteEntry(64)), (Rgb{0, 0, 64}));
  EXPECT_EQ(RedGreenBlue(image.PaletteEntry(245)), (Rgb{160, 192, 192}));
  // The steps count from index 0, not from 10, so the fixed colours take the place of the cube's
  // first ten and last ten entries.
  for (int n = 10; n <= 245; ++n) {
    EXPECT_EQ(RedGreenBlue(image.PaletteEntry(n)),
              (Rgb{32 * (n % 8), 32 * (n / 8 % 8), 64 * (n / 64)}))
        << n;
  }
}

}  // namespace
}  // namespace bwshade
