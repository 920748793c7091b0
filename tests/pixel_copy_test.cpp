// Pixel and region copy: clamped positions, the key colour, and the order in which the bounds
// of a region are cut to the two images.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "bwshade/image.h"
#include "support/image_fixtures.h"

namespace bwshade {
namespace {

using test::AllPixels;
using test::FillWithPositions;
using test::PixelBytes;
using test::PositionPixel;
using test::Quad;

// What a freshly resized image holds in each pixel: white with alpha 0. A target pixel still equal
// to it counts as not written.
constexpr Quad kUntouched{255, 255, 255, 0};

TEST(PixelCopyTest, CopyPixelClampsBothPositionsAndCopiesAlpha) {
  RasterImage source;
  source.Resize(4, 4);
  FillWithPositions(source);
  RasterImage target;
  target.Resize(3, 2);
  // Source x -3 is pulled to column 0 and target x 3 + 5 = 8 to column 2, the last one. Both y
  // values are already inside.
  CopyPixel(source, -3, 2, target, target.Width() + 5, 0);
  EXPECT_EQ(PixelBytes(target.PixelAt(2, 0)), PixelBytes(PositionPixel(0, 2)));
  EXPECT_EQ(PixelBytes(target.PixelAt(1, 0)), kUntouched);
}

struct KeyCase {
  Pixel source;
  bool copied;
};

TEST(PixelCopyTest, KeyedCopySkipsTheKeyColourWhateverItsAlpha) {
  // The key's alpha is 9, and the first two cases below carry alpha 7 and 9. Both must be skipped,
  // so alpha can neither prevent nor cause a match.
  const Pixel key{255, 0, 255, 9};  // blue, green, red, alpha
  // Three of the copied cases differ from the key by one level in a single channel, so a
  // comparison that forgot a channel or allowed a tolerance would fail.
  const KeyCase cases[] = {
      {Pixel{255, 0, 255, 7}, false}, {Pixel{255, 0, 255, 9}, false}, {Pixel{254, 0, 255, 7}, true},
      {Pixel{255, 1, 255, 7}, true},  {Pixel{255, 0, 254, 7}, true},  {Pixel{0, 0, 0, 7}, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(PixelBytes(c.source)));
    RasterImage source;
    // The source is used without Resize, because a new image already has a pixel at 0, 0.
    source.PixelAt(0, 0) = c.source;
    RasterImage target;
    target.Resize(1, 1);
    CopyPixelKeyed(source, 0, 0, target, 0, 0, key);
    EXPECT_EQ(PixelBytes(target.PixelAt(0, 0)), c.copied ? PixelBytes(c.source) : kUntouched);
  }
}

// One pixel of the expected target: where it is and which source pixel it holds.
struct Landing {
  int targetX, targetY;
  int sourceX, sourceY;
};

struct Extent {
  int width, height;
};

// rowA and rowB may come in either order and mean the same rows, while left beyond right is an
// empty region.
struct Bounds {
  int left, right, rowA, rowB;
};

// Where the region's first column and first row go; it may lie outside the target on either side.
struct Position {
  int x, y;
};

struct RegionCase {
  std::string name;
  Extent source, target;
  Bounds bounds;
  Position at;
  std::vector<Landing> landings;  // every other target pixel stays untouched
};

// Paints the landings onto a fresh image of the target's size, so pixels without a landing keep
// the same white that CopyRegion's target starts with.
std::vector<Quad> ExpectedTarget(const RegionCase& c) {
  RasterImage expected;
  expected.Resize(c.target.width, c.target.height);
  for (const Landing& landing : c.landings) {
    expected.PixelAt(landing.targetX, landing.targetY) =
        PositionPixel(landing.sourceX, landing.sourceY);
  }
  return AllPixels(expected);
}

// The list is built on the first call and kept for the whole run, which makes the returned
// reference valid afterwards.
const std::vector<RegionCase>& RegionCases() {
  const std::vector<Landing> column1Rows2To5 = {
      {0, 0, 1, 2}, {0, 1, 1, 3}, {0, 2, 1, 4}, {0, 3, 1, 5}};
  // In the first case columns -2..3 are cut to 0..3 and rows 2 and 0 mean 0..2. Placed at 1, 1 in
  // a target 3 rows high, source row 2 would land on y = 3 and is dropped, leaving 4 * 2 landings.
  static const std::vector<RegionCase> cases = {
      {"cut on the left, on top and below the target",
       {6, 4},
       {5, 3},
       {-2, 3, 2, 0},
       {1, 1},
       {{1, 1, 0, 0},
        {2, 1, 1, 0},
        {3, 1, 2, 0},
        {4, 1, 3, 0},
        {1, 2, 0, 1},
        {2, 2, 1, 1},
        {3, 2, 2, 1},
        {4, 2, 3, 1}}},
      {"cut to the source and to a small target",
       {6, 4},
       {3, 2},
       {1, 5, 1, 3},
       {1, 0},
       {{1, 0, 1, 1}, {2, 0, 2, 1}, {1, 1, 1, 2}, {2, 1, 2, 2}}},
      {"row bounds 2 and 5", {6, 8}, {6, 8}, {1, 1, 2, 5}, {0, 0}, column1Rows2To5},
      {"row bounds 5 and 2", {6, 8}, {6, 8}, {1, 1, 5, 2}, {0, 0}, column1Rows2To5},
      {"left beyond right", {6, 4}, {6, 4}, {3, 1, 0, 3}, {0, 0}, {}},
      {"target x at the target's width", {6, 4}, {5, 3}, {0, 2, 0, 1}, {5, 0}, {}},
      {"target y beyond the target's height", {6, 4}, {5, 3}, {0, 2, 0, 1}, {0, 7}, {}},
      {"negative target x piles onto column 0",
       {6, 1},
       {5, 1},
       {0, 4, 0, 0},
       {-2, 0},
       {{0, 0, 2, 0}, {1, 0, 3, 0}, {2, 0, 4, 0}}},
      {"extreme bounds pile onto the corner",
       {3, 2},
       {4, 4},
       {INT_MIN, INT_MAX, INT_MAX, INT_MIN},
       {INT_MIN, INT_MIN},
       {{0, 0, 2, 1}}},
      {"extreme target position copies nothing",
       {3, 2},
       {4, 4},
       {INT_MIN, INT_MAX, INT_MIN, INT_MAX},
       {INT_MAX, INT_MAX},
       {}},
  };
  return cases;
}

TEST(PixelCopyTest, RegionBoundsAreCutInOrder) {
  for (const RegionCase& c : RegionCases()) {
    SCOPED_TRACE(c.name);
    RasterImage source;
    source.Resize(c.source.width, c.source.height);
    FillWithPositions(source);
    const Bounds& b = c.bounds;
    RasterImage target;
    target.Resize(c.target.width, c.target.height);
    // A negative target position is clamped pixel by pixel: at x = -2, source columns 0, 1 and 2
    // all land on column 0 and the last one stays. A position at or past the far edge copies
    // nothing, unlike CopyPixel, which clamps there.
    CopyRegion(source, b.left, b.right, b.rowA, b.rowB, target, c.at.x, c.at.y);
    EXPECT_EQ(AllPixels(target), ExpectedTarget(c));
    RasterImage keyedTarget;
    keyedTarget.Resize(c.target.width, c.target.height);
    // The key has to be a colour that FillWithPositions does not produce; otherwise skipped pixels
    // would look like a difference in the cutting.
    const Pixel noSourceColour{0, 0, 0, 0};
    CopyRegionKeyed(source, b.left, b.right, b.rowA, b.rowB, keyedTarget, c.at.x, c.at.y,
                    noSourceColour);
    EXPECT_EQ(AllPixels(keyedTarget), AllPixels(target)) << "the keyed copy cuts alike";
  }
}

TEST(PixelCopyTest, KeyedRegionLeavesTheTargetWhereTheKeyIs) {
  RasterImage source;
  source.Resize(5, 1);
  FillWithPositions(source);
  const Pixel key = PositionPixel(2, 0);
  // The key now occurs twice: at column 2, where it was taken from, and at column 4, so a skip in
  // the middle and one at the end are both covered.
  source.PixelAt(4, 0) = key;
  RasterImage target;
  target.Resize(5, 1);
  CopyRegionKeyed(source, 0, 4, 0, 0, target, 0, 0, key);
  EXPECT_EQ(PixelBytes(target.PixelAt(1, 0)), PixelBytes(PositionPixel(1, 0)));
  EXPECT_EQ(PixelBytes(target.PixelAt(2, 0)), kUntouched);
  EXPECT_EQ(PixelBytes(target.PixelAt(3, 0)), PixelBytes(PositionPixel(3, 0)));
  EXPECT_EQ(PixelBytes(target.PixelAt(4, 0)), kUntouched);
  // Piled onto one column, a skipped pixel leaves the last earlier write in place.
  RasterImage piled;
  piled.Resize(5, 1);
  // Columns 0, 1 and 2 all land on target column 0. Column 2 is the key and is not written, so
  // column 1's pixel remains.
  CopyRegionKeyed(source, 0, 2, 0, 0, piled, -2, 0, key);
  EXPECT_EQ(PixelBytes(piled.PixelAt(0, 0)), PixelBytes(PositionPixel(1, 0)));
}

TEST(PixelCopyTest, OverlappingCopyWithinOneImageReadsItsOwnWrites) {
  RasterImage image;
  image.Resize(5, 2);
  FillWithPositions(image);
  // Source columns 0..2 go to 1..3 of the same row. Copying through a buffer or from right to left
  // would leave columns 1, 2 and 3 with the old 0, 1 and 2, so this pins the direction.
  CopyRegion(image, 0, 2, 0, 0, image, 1, 0);
  // Left to right, each pixel copied is the one just written: column 0 spreads to 1, 2 and 3.
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(PixelBytes(image.PixelAt(x, 0)), PixelBytes(PositionPixel(0, 0))) << x;
  }
  // Column 4 and the second row lie outside the copied area and must keep their own pixels.
  EXPECT_EQ(PixelBytes(image.PixelAt(4, 0)), PixelBytes(PositionPixel(4, 0)));
  EXPECT_EQ(PixelBytes(image.PixelAt(1, 1)), PixelBytes(PositionPixel(1, 1)));
}

}  // namespace
}  // namespace bwshade
