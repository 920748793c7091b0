// Fitting to a box: the sizes, placements and crop boxes that Pillow's ImageOps.contain, pad and
// fit give (a table made by tests/support/make_fit_sizes.py), and FitToBox's pictures: exactly
// the box, the padding the background, the content the resampled picture at its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bwshade/image.h"
#include "support/image_fixtures.h"

namespace bwshade {
namespace {

using test::PixelBytes;
using test::Quad;

// One row of the table: the source size and the box, then the placement expected when padding and
// the box expected when cropping.
struct PillowCase {
  int width, height, boxWidth, boxHeight;
  PaddedFit padded;
  ResampleBox crop;
};

// A table that cannot be opened gives no cases rather than an error here; the caller's minimum of
// 20 cases turns that into a failure.
std::vector<PillowCase> PillowCases() {
  std::ifstream table(std::string(BWSHADE_TEST_DATA_DIR) + "/fit/pillow_fit_sizes.txt");
  std::vector<PillowCase> cases;
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    PillowCase c{};
    std::string left, top, right, bottom;
    fields >> c.width >> c.height >> c.boxWidth >> c.boxHeight >> c.padded.width >>
        c.padded.height >> c.padded.left >> c.padded.top >> left >> top >> right >> bottom;
    // strtod reads Python's repr back to the same double.
    c.crop = ResampleBox{std::strtod(left.c_str(), nullptr), std::strtod(top.c_str(), nullptr),
                         std::strtod(right.c_str(), nullptr), std::strtod(bottom.c_str(), nullptr)};
    cases.push_back(c);
  }
  return cases;
}

// The crop edges are doubles compared without a tolerance, so CoveringCrop has to reach the very
// values of the table; a formula that is equal on paper but rounds differently fails.
TEST(FitTest, SizesPlacementsAndCropsAreThoseOfPillow) {
  const std::vector<PillowCase> cases = PillowCases();
  ASSERT_GE(cases.size(), 20u);
  for (const PillowCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << " into " << c.boxWidth << " x " << c.boxHeight);
    const PaddedFit padded = PaddedPlacement(c.width, c.height, c.boxWidth, c.boxHeight);
    EXPECT_EQ(padded.width, c.padded.width);
    EXPECT_EQ(padded.height, c.padded.height);
    EXPECT_EQ(padded.left, c.padded.left);
    EXPECT_EQ(padded.top, c.padded.top);
    const ResampleBox crop = CoveringCrop(c.width, c.height, c.boxWidth, c.boxHeight);
    EXPECT_EQ(crop.left, c.crop.left);
    EXPECT_EQ(crop.top, c.crop.top);
    EXPECT_EQ(crop.right, c.crop.right);
    EXPECT_EQ(crop.bottom, c.crop.bottom);
  }
}

// Scaling 1000 to 7 takes the height 3 to 0.021, which rounds to 0 and is raised to 1. The 4 rows
// left over in the box of 5 put the top at 2.
TEST(FitTest, SideThatWouldRoundToNothingKeepsOnePixel) {
  const PaddedFit fit = PaddedPlacement(1000, 3, 7, 5);
  EXPECT_EQ(fit.width, 7);
  EXPECT_EQ(fit.height, 1);
  EXPECT_EQ(fit.top, 2);
}

// Equal sizes give equal pictures, so a test can call this twice and compare two ways of
// processing the same source.
RasterImage Picture(int width, int height) {
  RasterImage image;
  image.Resize(width, height);
  test::FillWithPositions(image);
  return image;
}

// The expected picture is put together from PaddedPlacement and Resample, then compared with what
// FitToBox makes of the same source in one call.
TEST(FitTest, PaddedPictureIsTheResampledOneCentredOnTheBackground) {
  struct Case {
    int width, height, boxWidth, boxHeight;
  };
  const Pixel background{10, 20, 30, 255};
  // In order: 64 x 48 with 8 columns at each side, 36 x 48, 48 x 48, 20 x 10 enlarged to 80 x 40
  // with 4 rows above and below, an exact fit, and 801 x 480, whose height of 47.94 rounds to 48
  // and so leaves no padding.
  for (const Case c : {Case{400, 300, 80, 48}, Case{300, 400, 80, 48}, Case{100, 100, 80, 48},
                       Case{20, 10, 80, 48}, Case{400, 240, 80, 48}, Case{801, 480, 80, 48}}) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << " into " << c.boxWidth << " x " << c.boxHeight);
    const PaddedFit fit = PaddedPlacement(c.width, c.height, c.boxWidth, c.boxHeight);
    RasterImage resized = Picture(c.width, c.height);
    ASSERT_TRUE(Resample(resized, fit.width, fit.height, ResampleFilter::kCatmullRom));
    RasterImage image = Picture(c.width, c.height);
    FitOptions options;
    options.background = background;
    options.filter = ResampleFilter::kCatmullRom;
    options.threads = 2;
    ASSERT_TRUE(FitToBox(image, c.boxWidth, c.boxHeight, options));
    // The sizes are asserted because the loops below index the picture by the box and would run
    // outside a smaller one.
    ASSERT_EQ(image.Width(), c.boxWidth);
    ASSERT_EQ(image.Height(), c.boxHeight);
    // Mismatches are counted so that a bad fit reports one number instead of up to 3840 failures.
    int wrong = 0;
    for (int x = 0; x < c.boxWidth; ++x) {
      for (int y = 0; y < c.boxHeight; ++y) {
        // Both ranges leave out their end: with left 8 and width 64, columns 8 to 71 are content
        // and column 72 is background again.
        const bool inside =
            x >= fit.left && x < fit.left + fit.width && y >= fit.top && y < fit.top + fit.height;
        const Pixel expected = inside ? resized.PixelAt(x - fit.left, y - fit.top) : background;
        if (PixelBytes(image.PixelAt(x, y)) != PixelBytes(expected)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(FitTest, CroppedPictureIsExactlyTheBoxCutFromTheMiddle) {
  // Thirds of red, green and blue: covering a square box keeps the green third alone, as it
  // maps its pixels one to one, whatever the filter.
  RasterImage source;
  ASSERT_TRUE(source.Resize(300, 100));
  for (int x = 0; x < 300; ++x) {
    // The channels stand in the order blue, green, red, so the first colour is red and the last
    // one blue.
    const Pixel colour =
        x < 100 ? Pixel{0, 0, 255, 255} : (x < 200 ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255});
    for (int y = 0; y < 100; ++y) source.PixelAt(x, y) = colour;
  }
  // At one to one the Lanczos weights of all neighbours are zero, so even this wide filter brings
  // no red or blue in at the cut edges.
  for (const ResampleFilter filter : {ResampleFilter::kBox, ResampleFilter::kLanczos3}) {
    // FitToBox changes its picture in place, so each filter gets its own copy of the source.
    RasterImage image(source);
    FitOptions options;
    options.crop = true;
    options.filter = filter;
    ASSERT_TRUE(FitToBox(image, 100, 100, options));
    ASSERT_EQ(image.Width(), 100);
    ASSERT_EQ(image.Height(), 100);
    const std::vector<Quad> green(10000, Quad{0, 255, 0, 255});
    EXPECT_EQ(test::AllPixels(image), green);
  }
  // Portrait into landscape: the middle rows, shrunk.
  RasterImage portrait = Picture(30, 90);
  FitOptions options;
  options.crop = true;
  // The box is twice as wide as high, so the full width of 30 goes with 15 of the 90 rows, from
  // (90 - 15) / 2 = 37.5, at 1.5 source rows to each target row.
  ASSERT_TRUE(FitToBox(portrait, 20, 10, options));
  EXPECT_EQ(portrait.Width(), 20);
  EXPECT_EQ(portrait.Height(), 10);
  // The crop starts at row 37.5; its first target row is centred on source row 37.75.
  EXPECT_NEAR(portrait.PixelAt(0, 0).green, 38, 1);
}

// The first box has no width; the second asks for 2^29 pixels, 2 GiB at four bytes each. The
// pixels are compared once, after both refusals.
TEST(FitTest, BoxThatCannotBeHeldIsRefusedAndChangesNothing) {
  RasterImage image = Picture(40, 30);
  const std::vector<Quad> before = test::AllPixels(image);
  EXPECT_FALSE(FitToBox(image, 0, 480));
  EXPECT_FALSE(FitToBox(image, 1 << 15, 1 << 14));
  EXPECT_EQ(test::AllPixels(image), before);
}

}  // namespace
}  // namespace bwshade
