// Rescale against a plain implementation of the bilinear formula written here pixel by pixel:
// clamped reads from an untouched copy, the weights and sums in their exact order, and the edge
// passes and corner as separate steps. Every byte of the result must agree, for shrinking and
// growing, odd and even sides, thin images, every mode and every thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bwshade/image.h"
#include "support/test_random.h"

namespace bwshade {
namespace {

// Works out the expected result of each case separately and counts the pixels where Rescale
// differs. ReferenceSize gives the target sides; ReferenceRescale then turns each target index
// into a source position with PositionOf and blends through Interior or Between. Sums are
// truncated to bytes, so the grouping of products and sums is part of what is tested: an
// algebraically equal rewrite here can change a byte. The expected pixels lie column by column, at
// x * height + y, and DifferingPixels reads them with the same formula.
struct Size {
  int width;
  int height;
};

// Rounds down but never below 1: 7.5 gives 7, while 0.75 and negative values give 1.
int Side(double value) {
  const double whole = std::floor(value);
  return whole < 1.0 ? 1 : static_cast<int>(whole);
}

// Dividing before multiplying matters: for mode W with n = 61 on a 7 x 7 image, 61 / 7 * 7 lands
// just under 61 and floors to 60. Any letter other than P, W and H takes the default branch, which
// applies n to the longer side, or to the height when the sides are equal.
Size ReferenceSize(char mode, int n, Size from) {
  const auto scaled = [n](int along, int other) {
    return Side((static_cast<double>(n) / static_cast<double>(along)) * static_cast<double>(other));
  };
  switch (mode) {
    case 'P':
      return Size{Side(static_cast<double>(n * from.width) * 0.01),
                  Side(static_cast<double>(n * from.height) * 0.01)};
    case 'W':
      return Size{n < 1 ? 1 : n, scaled(from.width, from.height)};
    case 'H':
      return Size{scaled(from.height, from.width), n < 1 ? 1 : n};
    default:
      return ReferenceSize(from.width > from.height ? 'W' : 'H', n, from);
  }
}

// Truncates instead of rounding, so a sum that falls just short of 15 becomes 14.
std::uint8_t Level(double sum) { return static_cast<std::uint8_t>(static_cast<int>(sum)); }

struct Position {
  int whole;
  double fraction;
};

// Maps the first and last target index onto the first and last source index: from 5 to 3 pixels,
// index 1 gives 1 * 4 / 2 = 2. The target side must be at least 2, or the divisor is 0; the loops
// in ReferenceRescale guarantee that by skipping the last index. With a source side of 1 the
// position is 0, and the neighbour at whole + 1 relies on the clamped read.
Position PositionOf(int index, int sourceSide, int targetSide) {
  const double position = (static_cast<double>(index) * static_cast<double>(sourceSide - 1)) /
                          static_cast<double>(targetSide - 1);
  const int whole = static_cast<int>(std::floor(position));
  return Position{whole, position - static_cast<double>(whole)};
}

Pixel Interior(const RasterImage& source, Position across, Position down) {
  const Pixel p00 = source.PixelValue(across.whole, down.whole);
  const Pixel p10 = source.PixelValue(across.whole + 1, down.whole);
  const Pixel p01 = source.PixelValue(across.whole, down.whole + 1);
  const Pixel p11 = source.PixelValue(across.whole + 1, down.whole + 1);
  const double tx = across.fraction;
  const double ty = down.fraction;
  const double w11 = tx * ty;
  // Equals (1 - tx) * (1 - ty) on paper, but may round differently.
  const double w00 = ((1 - tx) - ty) + w11;
  const double w01 = ty - w11;
  const double w10 = tx - w11;
  Pixel out{};
  out.red = Level(((p10.red * w10 + p01.red * w01) + p11.red * w11) + p00.red * w00);
  out.green = Level(((p10.green * w10 + p01.green * w01) + p11.green * w11) + p00.green * w00);
  // Blue adds its terms in another order than red and green, so a uniform grey can come out with
  // blue one level lower. Do not unify the three lines.
  out.blue = Level(((p11.blue * w11 + p00.blue * w00) + p10.blue * w10) + p01.blue * w01);
  return out;
}

// Weights b by t and a by 1 - t: levels 20 and 30 at t = 0.25 give 22.5, stored as 22. Alpha stays
// 0, as in Interior.
Pixel Between(const Pixel& a, const Pixel& b, double t) {
  Pixel out{};
  out.red = Level(b.red * t + a.red * (1 - t));
  out.green = Level(b.green * t + a.green * (1 - t));
  out.blue = Level(b.blue * t + a.blue * (1 - t));
  return out;
}

// The result, column by column, as AllPixels lists it.
std::vector<Pixel> ReferenceRescale(const RasterImage& source, Size to) {
  const Size from{source.Width(), source.Height()};
  std::vector<Pixel> target(
      static_cast<std::size_t>(to.width) * static_cast<std::size_t>(to.height),
      Pixel{255, 255, 255, 0});
  const auto at = [&](int x, int y) -> Pixel& {
    return target[static_cast<std::size_t>(x) * static_cast<std::size_t>(to.height) +
                  static_cast<std::size_t>(y)];
  };
  // The last row and column are left to the edge passes. For 5 x 3 at 150 percent the target is 7
  // x 4: 18 interior pixels, 3 in the right column, 6 in the bottom row and the corner.
  for (int i = 0; i + 1 < to.height; ++i) {
    const Position down = PositionOf(i, from.height, to.height);
    for (int j = 0; j + 1 < to.width; ++j) {
      at(j, i) = Interior(source, PositionOf(j, from.width, to.width), down);
    }
    at(to.width - 1, i) = Between(source.PixelValue(from.width - 1, down.whole),
                                  source.PixelValue(from.width - 1, down.whole + 1), down.fraction);
  }
  for (int j = 0; j + 1 < to.width; ++j) {
    const Position across = PositionOf(j, from.width, to.width);
    at(j, to.height - 1) =
        Between(source.PixelValue(across.whole, from.height - 1),
                source.PixelValue(across.whole + 1, from.height - 1), across.fraction);
  }
  // Copied whole, so this is the one pixel that keeps its source alpha.
  at(to.width - 1, to.height - 1) = source.PixelValue(from.width - 1, from.height - 1);
  return target;
}

// Noise over smooth ramps: every channel takes many values, neighbours differ a little or a lot.
void Paint(RasterImage& image, std::uint32_t seed) {
  test::Random random(seed);
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      const bool noisy = random.Below(4) == 0;
      // Braces evaluate their elements from left to right, so the random draws happen in a fixed
      // order. Alpha is random everywhere, so source alpha leaking into a blended pixel would show
      // up.
      image.PixelAt(x, y) =
          Pixel{static_cast<std::uint8_t>(noisy ? random.Below(256) : (x * 7 + y) % 256),
                static_cast<std::uint8_t>(noisy ? random.Below(256) : (x + y * 5) % 256),
                static_cast<std::uint8_t>(noisy ? random.Below(256) : (x * 3 + y * 11) % 256),
                static_cast<std::uint8_t>(random.Below(256))};
    }
  }
}

struct EquivalenceCase {
  int width, height;
  char mode;
  int n;
};

int DifferingPixels(const RasterImage& image, const std::vector<Pixel>& expected) {
  int wrong = 0;
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      const Pixel& got = image.PixelAt(x, y);
      const Pixel& want =
          expected[static_cast<std::size_t>(x) * static_cast<std::size_t>(image.Height()) +
                   static_cast<std::size_t>(y)];
      if (got.blue != want.blue || got.green != want.green || got.red != want.red ||
          got.alpha != want.alpha) {
        ++wrong;
      }
    }
  }
  return wrong;
}

// Sides with tails of every length after whole vectors, bands of many rows and of a few, and
// results of one row or column; each rescaled without threads and over several, also over more
// threads than the result has rows.
TEST(RescaleEquivalenceTest, EveryByteMatchesThePlainFormulaForEveryThreadCount) {
  // 64 x 48 with W 1 becomes 1 x 1, where only the corner step runs; 4 x 5000 at 10 percent
  // becomes a single column, made by the right edge pass and the corner.
  const EquivalenceCase cases[] = {
      {1, 1, 'P', 300},     {1, 9, 'P', 200},      {9, 1, 'P', 250},    {2, 2, 'W', 6},
      {5, 3, 'P', 150},     {37, 23, 'P', 50},     {37, 23, 'P', 200},  {37, 23, 'P', 33},
      {64, 48, 'W', 1},     {64, 48, 'H', 1},      {101, 67, 'F', 360}, {101, 67, 'W', 100},
      {640, 480, 'P', 50},  {640, 480, 'P', 200},  {640, 480, 'P', 10}, {333, 777, 'H', 1023},
      {700, 3, 'P', 170},   {3, 700, 'P', 170},    {4, 5000, 'P', 10},  {6, 3001, 'H', 700},
      {1200, 600, 'P', 75}, {257, 1031, 'W', 129}, {7, 10, 'H', 6},     {7, 10, 'H', 7},
      {7, 10, 'H', 8},      {3, 1100, 'H', 1029},
  };
  std::uint32_t seed = 1;
  for (const EquivalenceCase& c : cases) {
    RasterImage original;
    ASSERT_TRUE(original.Resize(c.width, c.height));
    // Seeds follow the list order, so inserting a case changes the picture of every later one.
    Paint(original, seed++);
    const RasterImage source(original);
    const Size to = ReferenceSize(c.mode, c.n, Size{c.width, c.height});
    const std::vector<Pixel> expected = ReferenceRescale(source, to);
    for (int threads : {0, 1, 2, 3, 7, to.height + 3}) {
      SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " " << c.mode << " " << c.n
                                      << " on " << threads << " threads");
      // Rescale replaces the image it is given, so each thread count starts from a fresh copy.
      RasterImage image(original);
      ASSERT_TRUE(Rescale(image, c.mode, c.n, threads));
      // Both sides must match before the comparison, which indexes the expected pixels by the
      // image's own size.
      ASSERT_EQ(image.Width(), to.width);
      ASSERT_EQ(image.Height(), to.height);
      EXPECT_EQ(DifferingPixels(image, expected), 0);
    }
    RasterImage image(original);
    ASSERT_TRUE(Rescale(image, c.mode, c.n));
    EXPECT_EQ(DifferingPixels(image, expected), 0) << "without a thread count";
  }
}

}  // namespace
}  // namespace bwshade
