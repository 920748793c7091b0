// Resample against a plain form of its documented arithmetic written here pixel by pixel (the
// filters with the C library's sin and the library's supports, the windows, the rounding to
// 14-bit weights, the sums across kept to 1/64 level, the sums down), over shrinking and growing,
// thin pictures and thread counts; and what it keeps: flat areas, the image's own size, the
// depth, the resolution, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bwshade/image.h"
#include "support/image_fixtures.h"
#include "support/test_random.h"
#include "utilities/resample_taps.h"

namespace bwshade {
namespace {

using test::AllPixels;
using test::Quad;

constexpr ResampleFilter kFilters[] = {ResampleFilter::kBox, ResampleFilter::kTriangle,
                                       ResampleFilter::kCatmullRom, ResampleFilter::kLanczos3};

// Used only to label failures. The Lanczos case breaks out to the return after the switch, so
// every path returns a string, even for a value outside the enumerators.
const char* NameOf(ResampleFilter filter) {
  switch (filter) {
    case ResampleFilter::kBox:
      return "box";
    case ResampleFilter::kTriangle:
      return "triangle";
    case ResampleFilter::kCatmullRom:
      return "catmull-rom";
    case ResampleFilter::kLanczos3:
      break;
  }
  return "lanczos-3";
}

// Zero needs its own branch because the quotient would be 0 / 0 there; 1 is the limit.
double Sinc(double x) {
  const double pi = 3.14159265358979323846;
  return x == 0.0 ? 1.0 : std::sin(x * pi) / (x * pi);
}

// Written apart from FilterValue so that the two can disagree. The box is half open, 0 at -0.5 and
// 1 at 0.5, so a source pixel lying exactly between two target pixels counts for one of them and
// not both. Catmull-Rom has one cubic up to distance 1 and another up to 2: at 0.5 the first gives
// (0.75 - 2.5) * 0.25 + 1 = 0.5625.
double Value(ResampleFilter filter, double x) {
  const double d = std::fabs(x);
  switch (filter) {
    case ResampleFilter::kBox:
      return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
    case ResampleFilter::kTriangle:
      return d < 1.0 ? 1.0 - d : 0.0;
    case ResampleFilter::kCatmullRom:
      return d < 1.0 ? (1.5 * d - 2.5) * d * d + 1.0
                     : (d < 2.0 ? (((d - 5.0) * d + 8.0) * d - 4.0) * -0.5 : 0.0);
    case ResampleFilter::kLanczos3:
      break;
  }
  return -3.0 <= x && x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

// The weights belong to consecutive source pixels, starting at first.
struct Window {
  int first;
  std::vector<int> weights;
};

// Positions are in source pixels, whose centres lie at half units. Shrinking widens the filter by
// the scale so that every source pixel is covered; growing leaves it at its own width. With
// Lanczos-3, support 3, from 40 to 8, target 3 has its centre at 17.5 and reads 3 to 32, thirty
// pixels. Target 0 has its centre at 2.5, and the edge cuts its window to 0 to 17.
Window WindowOf(ResampleFilter filter, int sourceSide, int targetSide, int i) {
  const double scale = static_cast<double>(sourceSide) / targetSide;
  const double stretch = std::max(scale, 1.0);
  const double support = FilterSupport(filter) * stretch;
  const double centre = (i + 0.5) * scale;
  // The cast drops the fraction towards zero, which equals a floor here because anything negative
  // is raised to 0 anyway. The outer limit, with the first + 1 below, keeps at least one pixel in
  // every window.
  const int first = std::min(std::max(static_cast<int>(centre - support + 0.5), 0), sourceSide - 1);
  const int end =
      std::max(std::min(static_cast<int>(centre + support + 0.5), sourceSide), first + 1);
  std::vector<double> values;
  double total = 0.0;
  for (int x = first; x < end; ++x) {
    // The distance from pixel centre to target centre, divided by the stretch to bring it back to
    // the filter's own units.
    values.push_back(Value(filter, (x - centre + 0.5) / stretch));
    total += values.back();
  }
  Window window{first, {}};
  for (const double value : values) {
    // Dividing by the total lets a window cut by the edge still weigh one in full. Halves round
    // up, for negative weights too.
    window.weights.push_back(static_cast<int>(std::floor(value / total * 16384.0 + 0.5)));
  }
  int sum = 0;
  for (const int weight : window.weights) sum += weight;
  // Rounding can leave the sum off 16384, and the largest weight takes the difference. Among
  // equals max_element finds the first, which matters for an exact match: three equal weights
  // round to 5461 each, sum to 16383, and become 5462, 5461, 5461.
  const auto largest = std::max_element(window.weights.begin(), window.weights.end());
  *largest += 16384 - sum;
  return window;
}

// Floor of a / 2^bits.
std::int64_t FloorShift(std::int64_t a, int bits) {
  const std::int64_t unit = std::int64_t{1} << bits;
  // Integer division rounds towards zero, so negatives are rounded up in magnitude first: -300
  // with 8 bits gives -(555 / 256) = -2, where plain division would give -1.
  return a >= 0 ? a / unit : -((-a + unit - 1) / unit);
}

// Pixels are listed column by column with y rising inside each, and must stay in that order
// because the tests compare the list with AllPixels directly.
std::vector<Quad> ReferenceResample(const RasterImage& source, int width, int height,
                                    ResampleFilter filter) {
  std::vector<Window> across, down;
  for (int x = 0; x < width; ++x) across.push_back(WindowOf(filter, source.Width(), width, x));
  for (int y = 0; y < height; ++y) down.push_back(WindowOf(filter, source.Height(), height, y));
  std::vector<Quad> result;
  for (const Window& column : across) {
    for (const Window& row : down) {
      Quad pixel{};
      for (std::size_t c = 0; c < pixel.size(); ++c) {
        // Half of the 2^20 divided out at the end, so the floor rounds to nearest. The 1 << 7
        // below does the same for the sum across.
        std::int64_t sumDown = 1 << 19;
        for (std::size_t k = 0; k < row.weights.size(); ++k) {
          std::int64_t sumAcross = 1 << 7;
          for (std::size_t j = 0; j < column.weights.size(); ++j) {
            const Quad bytes = test::PixelBytes(source.PixelValue(
                column.first + static_cast<int>(j), row.first + static_cast<int>(k)));
            sumAcross += std::int64_t{column.weights[j]} * bytes[c];
          }
          // 14-bit weights shifted down by 8 leave 6 fraction bits, so a flat 255 is kept as
          // 16320. The limits are those of a signed 16-bit value, wide enough for overshoot below
          // 0 and above 255 to reach the sum down.
          const std::int64_t kept =
              std::clamp<std::int64_t>(FloorShift(sumAcross, 8), -32768, 32767);
          sumDown += row.weights[k] * kept;
        }
        // The 14 bits of the second weight and the 6 kept ones make the shift of 20: 16320 * 16384
        // / 2^20 = 255. Only here is the result cut to a byte; clamping between the passes would
        // change pixels near hard edges.
        pixel[c] = static_cast<int>(std::clamp<std::int64_t>(FloorShift(sumDown, 20), 0, 255));
      }
      result.push_back(pixel);
    }
  }
  return result;
}

// Noise over ramps in all four channels, with hard edges: negative lobes overshoot and clamp.
void Paint(RasterImage& image, std::uint32_t seed) {
  test::Random random(seed);
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      const bool noisy = random.Below(3) == 0;
      // Blocks 3 wide and 2 high that alternate between 0 and 255 in the first channel.
      const bool edge = (x / 3 + y / 2) % 2 == 0;
      // Braced initialisers are evaluated left to right, so the draws fall to the channels in a
      // fixed order and a seed gives the same picture with any compiler.
      image.PixelAt(x, y) =
          Pixel{static_cast<std::uint8_t>(noisy  ? random.Below(256)
                                          : edge ? 255
                                                 : 0),
                static_cast<std::uint8_t>(noisy ? random.Below(256) : (x * 9 + y) % 256),
                static_cast<std::uint8_t>(noisy ? random.Below(256) : (x + y * 13) % 256),
                static_cast<std::uint8_t>(random.Below(256))};
    }
  }
}

struct SizeCase {
  int width, height, newWidth, newHeight;
};

// Shrinking by whole and odd factors, growing, one direction each way, one-pixel sides and
// reductions whose windows are cut by both edges, and a picture too wide for blocks of rows.
constexpr SizeCase kSizes[] = {
    {1, 1, 5, 3},    {1, 7, 4, 2},   {9, 1, 3, 5},     {2, 2, 7, 7},      {5, 3, 13, 8},
    {37, 23, 11, 7}, {37, 23, 5, 4}, {40, 30, 8, 6},   {30, 40, 61, 9},   {17, 29, 1, 1},
    {64, 3, 7, 30},  {7, 50, 20, 3}, {23, 37, 23, 37}, {131101, 2, 5, 3},
};

TEST(ResampleTest, EveryByteMatchesThePlainArithmeticForEveryFilterAndThreadCount) {
  std::uint32_t seed = 1;
  for (const SizeCase& c : kSizes) {
    RasterImage original;
    ASSERT_TRUE(original.Resize(c.width, c.height));
    ASSERT_TRUE(original.ChangeBitDepth(32));
    Paint(original, seed++);
    for (const ResampleFilter filter : kFilters) {
      // Worked out once per filter, outside the thread loop, so all thread counts answer to the
      // same bytes.
      const std::vector<Quad> expected =
          ReferenceResample(original, c.newWidth, c.newHeight, filter);
      // The last count exceeds the number of target rows, so there cannot be a row for each
      // thread.
      for (const int threads : {0, 1, 2, 3, c.newHeight + 3}) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << " to " << c.newWidth << " x " << c.newHeight
                     << ", " << NameOf(filter) << " on " << threads << " threads");
        // Resample changes the image in place, so each run starts from a fresh copy.
        RasterImage image(original);
        ASSERT_TRUE(Resample(image, c.newWidth, c.newHeight, filter, threads));
        ASSERT_EQ(image.Width(), c.newWidth);
        ASSERT_EQ(image.Height(), c.newHeight);
        EXPECT_EQ(AllPixels(image), expected);
      }
    }
  }
}

// The scales, 403 / 80 = 5.0375 and 301 / 60, are not whole, so the weights shift from one target
// pixel to the next.
TEST(ResampleTest, PhotoSizedReductionMatchesThePlainArithmeticOnThreads) {
  RasterImage original;
  ASSERT_TRUE(original.Resize(403, 301));
  Paint(original, 99);
  const std::vector<Quad> expected = ReferenceResample(original, 80, 60, ResampleFilter::kLanczos3);
  for (const int threads : {1, 4}) {
    RasterImage image(original);
    ASSERT_TRUE(Resample(image, 80, 60, ResampleFilter::kLanczos3, threads));
    EXPECT_EQ(AllPixels(image), expected) << threads << " threads";
  }
}

// Holds because each window's weights sum to exactly 16384: 200 becomes 12800 after the pass
// across and 200 again after the pass down. The fourth channel is held to it as well.
TEST(ResampleTest, FlatPicturesKeepTheirColourInEveryByte) {
  const Pixel colours[] = {Pixel{0, 0, 0, 0}, Pixel{255, 255, 255, 255}, Pixel{17, 200, 93, 128}};
  for (const SizeCase& c : kSizes) {
    for (const Pixel& colour : colours) {
      for (const ResampleFilter filter : kFilters) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " to " << c.newWidth
                                        << " x " << c.newHeight << ", " << NameOf(filter));
        RasterImage image;
        ASSERT_TRUE(image.Resize(c.width, c.height));
        for (int x = 0; x < c.width; ++x) {
          for (int y = 0; y < c.height; ++y) image.PixelAt(x, y) = colour;
        }
        ASSERT_TRUE(Resample(image, c.newWidth, c.newHeight, filter, 3));
        const std::vector<Quad> flat(static_cast<std::size_t>(c.newWidth * c.newHeight),
                                     test::PixelBytes(colour));
        EXPECT_EQ(AllPixels(image), flat);
      }
    }
  }
}

// At scale 1 each target centre falls on a source centre. The other pixels in the window lie at
// whole distances, where the filters are zero, so one weight of 16384 remains.
TEST(ResampleTest, OwnSizeGivesThePictureBackWithEveryFilter) {
  RasterImage original;
  ASSERT_TRUE(original.Resize(31, 17));
  Paint(original, 7);
  for (const ResampleFilter filter : kFilters) {
    RasterImage image(original);
    ASSERT_TRUE(Resample(image, 31, 17, filter));
    EXPECT_EQ(AllPixels(image), AllPixels(original)) << NameOf(filter);
  }
}

TEST(ResampleTest, DepthBecomes24Or32AndTheResolutionStays) {
  struct DepthCase {
    int depth, resultDepth;
  };
  for (const DepthCase c : {DepthCase{1, 24}, DepthCase{4, 24}, DepthCase{8, 24}, DepthCase{16, 24},
                            DepthCase{24, 24}, DepthCase{32, 32}}) {
    RasterImage image;
    ASSERT_TRUE(image.Resize(6, 4));
    ASSERT_TRUE(image.ChangeBitDepth(c.depth));
    image.SetResolutionDpi(300, 150);
    // Read back before resampling, so the check does not depend on how the image stores the 300
    // and 150 it was given.
    const int horizontal = image.HorizontalResolution();
    const int vertical = image.VerticalResolution();
    for (int x = 0; x < 6; ++x) image.PixelAt(x, 0) = Pixel{10, 20, 30, 0};
    ASSERT_TRUE(Resample(image, 3, 2));
    EXPECT_EQ(image.BitDepth(), c.resultDepth) << c.depth;
    EXPECT_EQ(image.HorizontalResolution(), horizontal);
    EXPECT_EQ(image.VerticalResolution(), vertical);
  }
  // An indexed picture is resampled from its colours: its white and one grey row.
  RasterImage indexed;
  ASSERT_TRUE(indexed.Resize(4, 2));
  ASSERT_TRUE(indexed.ChangeBitDepth(8));
  for (int x = 0; x < 4; ++x) indexed.PixelAt(x, 1) = Pixel{100, 100, 100, 0};
  ASSERT_TRUE(Resample(indexed, 2, 1, ResampleFilter::kBox));
  // The box averages a white and a grey row with weights of 8192 each: (255 + 100) / 2 = 177.5,
  // which rounds up to 178.
  EXPECT_EQ(test::PixelBytes(indexed.PixelAt(0, 0)), (Quad{178, 178, 178, 0}));
  EXPECT_EQ(indexed.PaletteSize(), 16777216);
}

// A zero side, a negative side, one very long side, and two sides whose product is the trouble:
// 2^29 pixels, or 2^31 bytes at four bytes each. Starting at 8 bits means that a conversion to 24
// made before the refusal would show in the depth.
TEST(ResampleTest, SizesThatCannotBeHeldAreRefusedAndChangeNothing) {
  for (const SizeCase& c : {SizeCase{4, 3, 0, 5}, SizeCase{4, 3, 5, -1}, SizeCase{4, 3, 1 << 26, 1},
                            SizeCase{4, 3, 1 << 15, 1 << 14}}) {
    RasterImage image;
    ASSERT_TRUE(image.Resize(c.width, c.height));
    ASSERT_TRUE(image.ChangeBitDepth(8));
    test::FillWithPositions(image);
    const std::vector<Quad> before = AllPixels(image);
    EXPECT_FALSE(Resample(image, c.newWidth, c.newHeight)) << c.newWidth << " x " << c.newHeight;
    EXPECT_EQ(image.BitDepth(), 8);
    EXPECT_EQ(AllPixels(image), before);
  }
}

}  // namespace
}  // namespace bwshade
