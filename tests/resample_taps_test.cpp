// The weight tables: each window's weights sum to exactly one, and their magnitudes stay small
// enough for the 16-bit rows and the 32-bit sums of the resampler, over reductions, enlargements
// and the picture's edges. And the filters' values at the points where they are exact.
#include "utilities/resample_taps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bwshade {
namespace {

constexpr ResampleFilter kFilters[] = {ResampleFilter::kBox, ResampleFilter::kTriangle,
                                       ResampleFilter::kCatmullRom, ResampleFilter::kLanczos3};

TEST(ResampleTapsTest, WeightsSumToOneAndTheirMagnitudesToLessThanTwo) {
  constexpr int kOne = 1 << kWeightBits;
  int largestMagnitude = 0;
  for (const ResampleFilter filter : kFilters) {
    for (int source = 1; source <= 64; source += 3) {
      for (int target = 1; target <= 200; target += 7) {
        ResampleTaps taps;
        ASSERT_TRUE(ComputeTaps(filter, source, 0.0, source, target, taps));
        ASSERT_EQ(taps.start.size(), static_cast<std::size_t>(target));
        for (std::size_t i = 0; i < taps.start.size(); ++i) {
          ASSERT_GE(taps.start[i], 0);
          ASSERT_LE(taps.start[i] + taps.count[i], source);
          int sum = 0;
          int magnitude = 0;
          for (int k = 0; k < taps.count[i]; ++k) {
            const int weight = taps.weights[taps.offset[i] + static_cast<std::size_t>(k)];
            sum += weight;
            magnitude += std::abs(weight);
          }
          ASSERT_EQ(sum, kOne) << source << " to " << target << ", pixel " << i;
          largestMagnitude = std::max(largestMagnitude, magnitude);
        }
      }
    }
  }
  EXPECT_LT(largestMagnitude, 2 * kOne);
}

TEST(ResampleTapsTest, FiltersAreExactAtWholeAndHalfPixels) {
  for (const ResampleFilter filter : kFilters) {
    EXPECT_EQ(FilterValue(filter, 0.0), 1.0);
  }
  for (const double x : {1.0, 2.0, -1.0, -2.0, 3.0}) {
    EXPECT_EQ(FilterValue(ResampleFilter::kLanczos3, x), 0.0) << x;
    EXPECT_EQ(FilterValue(ResampleFilter::kCatmullRom, x), 0.0) << x;
  }
  EXPECT_EQ(FilterValue(ResampleFilter::kTriangle, 0.5), 0.5);
  EXPECT_EQ(FilterValue(ResampleFilter::kCatmullRom, 0.5), 0.5625);
  EXPECT_EQ(FilterValue(ResampleFilter::kBox, 0.5), 1.0);
  EXPECT_EQ(FilterValue(ResampleFilter::kBox, -0.5), 0.0);
  // Lanczos-3 at half a pixel: sinc(1/2) sinc(1/6) = (2 / pi) (3 / pi), within the last bits.
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(FilterValue(ResampleFilter::kLanczos3, 0.5), 6.0 / (pi * pi), 1e-15);
  EXPECT_NEAR(FilterValue(ResampleFilter::kLanczos3, 1.5), -4.0 / (3.0 * pi * pi), 1e-15);
}

// The filter's own sine against the C library's, across the whole window.
TEST(ResampleTapsTest, LanczosFollowsTheLibrarySineToTheLastBits) {
  const double pi = 3.14159265358979323846;
  const auto sinc = [pi](double x) { return x == 0.0 ? 1.0 : std::sin(x * pi) / (x * pi); };
  double worst = 0.0;
  for (int step = -3000; step < 3000; ++step) {
    const double x = step / 1000.0 + 0.0001234;
    const double expected = sinc(x) * sinc(x / 3.0);
    worst = std::max(worst, std::fabs(FilterValue(ResampleFilter::kLanczos3, x) - expected));
  }
  EXPECT_LT(worst, 1e-15);
  EXPECT_EQ(FilterValue(ResampleFilter::kLanczos3, 3.0), 0.0);
  EXPECT_EQ(FilterValue(ResampleFilter::kLanczos3, -3.5), 0.0);
}

}  // namespace
}  // namespace bwshade
