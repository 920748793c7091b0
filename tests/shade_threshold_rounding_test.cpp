// Colours whose brightness lies within one rounding of the threshold. Evaluated as the filter
// demands, each step a rounded double operation, they fall on the side given here; a compiler
// that fuses a multiply with the following add, in any of the ways it may, or that keeps x87
// extended precision, puts at least one of them on the other side. Cross builds run this.
#include <gtest/gtest.h>

#include <array>
#include <iterator>

#include "bwshade/image.h"
#include "export/shade_filter.h"

namespace bwshade {
namespace {

struct KnifeEdge {
  Pixel colour;
  bool whitened;
};

// Pixel fields are blue, green, red, alpha.
constexpr KnifeEdge kKnifeEdges[] = {
    {{236, 174, 0, 0}, true},    // fusing 0.1 blue into the sum gives 127.99999999999999
    {{233, 174, 1, 0}, false},   // fusing 0.6 green with 0.3 red gives 128
    {{143, 188, 3, 0}, true},    // the same fusion in the other direction
    {{248, 148, 48, 0}, false},  // fusing 0.3 red with 0.6 green gives 128
    {{245, 119, 107, 0}, true},  // the same fusion in the other direction
    {{254, 171, 0, 0}, true},    // extended precision gives 127.99999999999999...
};

TEST(ShadeThresholdRoundingTest, KnifeEdgeColoursFallOnTheSideOfDoubleArithmetic) {
  for (const KnifeEdge& edge : kKnifeEdges) {
    const Pixel& c = edge.colour;
    EXPECT_EQ(IsBright(c), edge.whitened)
        << "red " << int{c.red} << ", green " << int{c.green} << ", blue " << int{c.blue};
  }
}

std::array<int, 3> RedGreenBlue(const Pixel& pixel) { return {pixel.red, pixel.green, pixel.blue}; }

// The filter's own loop, where the brightness may be compiled inline, decides the same way.
TEST(ShadeThresholdRoundingTest, FilterWhitensExactlyTheKnifeEdgeColoursAboveTheThreshold) {
  constexpr int kCount = static_cast<int>(std::size(kKnifeEdges));
  RasterImage image;
  // One spare column and row, which the filter leaves alone.
  ASSERT_TRUE(image.Resize(kCount + 1, 2));
  for (int x = 0; x < kCount; ++x) image.PixelAt(x, 0) = kKnifeEdges[x].colour;
  ApplyBWShade(image);
  for (int x = 0; x < kCount; ++x) {
    const KnifeEdge& edge = kKnifeEdges[x];
    const std::array<int, 3> expected =
        edge.whitened ? std::array<int, 3>{255, 255, 255} : RedGreenBlue(edge.colour);
    EXPECT_EQ(RedGreenBlue(image.PixelAt(x, 0)), expected) << "column " << x;
  }
}

}  // namespace
}  // namespace bwshade
