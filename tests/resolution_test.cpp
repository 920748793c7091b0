// Resolution in dots per inch: truncating conversions both ways and the unset resolution.
#include <gtest/gtest.h>

#include <climits>

#include "bwshade/image.h"
#include "support/image_fixtures.h"

namespace bwshade {
namespace {

using test::LoadWithResolution;

// Checks how a picture's resolution is stored in pixels per metre and read or set in dots per
// inch, with one inch as 0.0254 m. Loaded files supply exact stored values for the reading tests,
// and SetResolutionDpi drives the opposite conversion. A stored 0 means unset, and reading it as
// dpi changes the picture, so the order of queries matters.
struct DpiCase {
  int pixelsPerMetre;
  int dpi;
};

TEST(ResolutionTest, DpiIsTruncatedFromPixelsPerMetre) {
  // 11811 * 0.0254 is 299.9994, which gives 299, and 39 gives 0.99, so 0. 5000 is exactly 127 and
  // must not slip to 126.
  const DpiCase cases[] = {
      {11811, 299}, {3780, 96}, {3779, 95}, {2835, 72}, {-3780, -96}, {39, 0}, {5000, 127},
  };
  for (const DpiCase& c : cases) {
    SCOPED_TRACE(c.pixelsPerMetre);
    RasterImage image;
    LoadWithResolution(image, c.pixelsPerMetre, 1);
    EXPECT_EQ(image.HorizontalDpi(), c.dpi);
    EXPECT_EQ(image.HorizontalResolution(), c.pixelsPerMetre);
    LoadWithResolution(image, 1, c.pixelsPerMetre);
    EXPECT_EQ(image.VerticalDpi(), c.dpi);
    EXPECT_EQ(image.VerticalResolution(), c.pixelsPerMetre);
  }
}

TEST(ResolutionTest, EachDirectionReadsItsOwnResolution) {
  RasterImage image;
  LoadWithResolution(image, 11811, -3780);
  EXPECT_EQ(image.HorizontalDpi(), 299);
  EXPECT_EQ(image.VerticalDpi(), -96);
}

// The stored zeros are read first, because the dpi queries replace them.
TEST(ResolutionTest, ReadingAnUnsetResolutionSetsItTo3780) {
  RasterImage image;
  ASSERT_EQ(image.HorizontalResolution(), 0);
  ASSERT_EQ(image.VerticalResolution(), 0);
  EXPECT_EQ(image.HorizontalDpi(), 96);
  EXPECT_EQ(image.HorizontalResolution(), 3780);
  EXPECT_EQ(image.VerticalResolution(), 0) << "each query sets only its own direction";
  EXPECT_EQ(image.VerticalDpi(), 96);
  EXPECT_EQ(image.VerticalResolution(), 3780);
}

// 96 / 0.0254 is 3779.5, stored as 3779, which reads back as 95, so a round trip can lose one.
TEST(ResolutionTest, SetResolutionDpiTruncatesToPixelsPerMetre) {
  RasterImage image;
  image.SetResolutionDpi(96, 72);
  EXPECT_EQ(image.HorizontalResolution(), 3779);
  EXPECT_EQ(image.VerticalResolution(), 2834);
  image.SetResolutionDpi(-96, 300);
  EXPECT_EQ(image.HorizontalResolution(), -3779);
  EXPECT_EQ(image.VerticalResolution(), 11811);
}

TEST(ResolutionTest, ZeroDpiMakesTheResolutionUnsetAgain) {
  RasterImage image;
  LoadWithResolution(image, 2835, 2835);
  image.SetResolutionDpi(0, 0);
  EXPECT_EQ(image.HorizontalResolution(), 0);
  EXPECT_EQ(image.VerticalResolution(), 0);
  EXPECT_EQ(image.VerticalDpi(), 96);
}

TEST(ResolutionTest, DpiBeyondThe32BitRangeSaturates) {
  RasterImage image;
  image.SetResolutionDpi(INT_MAX, INT_MIN);
  EXPECT_EQ(image.HorizontalResolution(), INT_MAX);
  EXPECT_EQ(image.VerticalResolution(), INT_MIN);
  // Around the edge: the largest dpi whose product fits is converted, the next one saturates.
  image.SetResolutionDpi(54546084, -54546084);
  EXPECT_EQ(image.HorizontalResolution(), 2147483622);
  EXPECT_EQ(image.VerticalResolution(), -2147483622);
  image.SetResolutionDpi(54546085, -54546085);
  EXPECT_EQ(image.HorizontalResolution(), INT_MAX);
  EXPECT_EQ(image.VerticalResolution(), INT_MIN);
}

}  // namespace
}  // namespace bwshade
