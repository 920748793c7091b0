// Dithering that keeps what a reader sees: the luma on grey tables, table colours that stay,
// flat colours patterned in the right proportion, every kernel's rows, the blue-noise matrix,
// gamma and linear light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bwshade/image.h"
#include "support/image_fixtures.h"
#include "support/test_random.h"
#include "utilities/blue_noise_generator.h"
#include "utilities/dither_rows.h"

namespace bwshade {
namespace {

using test::FlatImage;
using test::Grey;
using M = DitherMethod;

constexpr M kAllMethods[] = {M::kNearest,     M::kFloydSteinberg, M::kAtkinson,   M::kBayer8,
                             M::kNearestLuma, M::kJarvis,         M::kStucki,     M::kBurkes,
                             M::kSierra,      M::kSierra2,        M::kSierraLite, M::kBlueNoise};
// Those that spread the whole error, and the ordered ones.
constexpr M kToneKeepingMethods[] = {M::kFloydSteinberg, M::kJarvis, M::kStucki,
                                     M::kBurkes,         M::kSierra, M::kSierra2,
                                     M::kSierraLite,     M::kBayer8, M::kBlueNoise};

Pixel Colour(int red, int green, int blue) {
  return Pixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(red), 0};
}

// A seven-colour e-paper panel's table in its own order, the last entry repeated.
const Pixel kPanel[] = {Colour(0, 0, 0),    Colour(255, 255, 255), Colour(0, 255, 0),
                        Colour(0, 0, 255),  Colour(255, 0, 0),     Colour(255, 255, 0),
                        Colour(255, 128, 0)};

enum class Table { kStandard, kGreyRamp, kPanel, kFourGreys };

void InstallTable(RasterImage& image, int depth, Table table) {
  ASSERT_TRUE(image.ChangeBitDepth(depth));
  if (table == Table::kGreyRamp) {
    ASSERT_TRUE(image.FillGreyPalette());
  }
  const auto fill = [&image](const std::vector<Pixel>& colours) {
    for (int i = 0; i < image.PaletteSize(); ++i) {
      image.SetPaletteEntry(
          i, colours[std::min<std::size_t>(static_cast<std::size_t>(i), colours.size() - 1)]);
    }
  };
  if (table == Table::kPanel) fill(std::vector<Pixel>(std::begin(kPanel), std::end(kPanel)));
  if (table == Table::kFourGreys) fill({Grey(0), Grey(85), Grey(170), Grey(255)});
}

bool SameColour(const Pixel& a, const Pixel& b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

int Luma(const Pixel& p) { return (299 * p.red + 587 * p.green + 114 * p.blue + 500) / 1000; }

double MeanLuma(const RasterImage& image) {
  double sum = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) sum += Luma(image.PixelValue(x, y));
  }
  return sum / (image.Width() * image.Height());
}

struct TableCase {
  int depth;
  Table table;
};
constexpr TableCase kTableCases[] = {
    {1, Table::kStandard}, {4, Table::kStandard}, {8, Table::kStandard}, {4, Table::kGreyRamp},
    {8, Table::kGreyRamp}, {4, Table::kPanel},    {8, Table::kPanel},    {4, Table::kFourGreys}};

// A picture made of table colours only comes out as it went in, whatever the method.
TEST(DitherTonesTest, PicturesOfTableColoursStayUnchanged) {
  for (const TableCase& tc : kTableCases) {
    RasterImage probe;
    InstallTable(probe, tc.depth, tc.table);
    for (const M method : kAllMethods) {
      RasterImage image;
      ASSERT_TRUE(image.Resize(37, 21));
      test::Random random(5);
      for (int x = 0; x < image.Width(); ++x) {
        for (int y = 0; y < image.Height(); ++y) {
          image.PixelAt(x, y) =
              probe.PaletteEntry(static_cast<int>(random.Below(probe.PaletteSize())));
        }
      }
      const RasterImage before = image;
      InstallTable(image, tc.depth, tc.table);
      ASSERT_TRUE(Dither(image, method));
      int moved = 0;
      for (int x = 0; x < image.Width(); ++x) {
        for (int y = 0; y < image.Height(); ++y) {
          moved += SameColour(image.PixelValue(x, y), before.PixelValue(x, y)) ? 0 : 1;
        }
      }
      EXPECT_EQ(moved, 0) << tc.depth << " " << static_cast<int>(tc.table) << " "
                          << static_cast<int>(method);
    }
  }
}

// Ordered methods decide each pixel alone: a table colour among others stays its entry.
TEST(DitherTonesTest, OrderedMethodsKeepEveryTableColourPixel) {
  for (const TableCase& tc : kTableCases) {
    RasterImage probe;
    InstallTable(probe, tc.depth, tc.table);
    for (const M method : {M::kBayer8, M::kBlueNoise}) {
      RasterImage image;
      ASSERT_TRUE(image.Resize(41, 19));
      test::Random random(8);
      for (int x = 0; x < image.Width(); ++x) {
        for (int y = 0; y < image.Height(); ++y) {
          image.PixelAt(x, y) =
              (x + y) % 3 == 0
                  ? probe.PaletteEntry(static_cast<int>(random.Below(probe.PaletteSize())))
                  : Colour(static_cast<int>(random.Below(256)), static_cast<int>(random.Below(256)),
                           static_cast<int>(random.Below(256)));
        }
      }
      const RasterImage before = image;
      InstallTable(image, tc.depth, tc.table);
      ASSERT_TRUE(Dither(image, method));
      for (int x = 0; x < image.Width(); ++x) {
        for (int y = (3 - x % 3) % 3; y < image.Height(); y += 3) {
          ASSERT_TRUE(SameColour(image.PixelValue(x, y), before.PixelValue(x, y)))
              << tc.depth << " " << static_cast<int>(tc.table) << " " << static_cast<int>(method)
              << " at " << x << ", " << y;
        }
      }
    }
  }
}

int CountOf(const RasterImage& image, const Pixel& colour) {
  int count = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) count += SameColour(image.PixelValue(x, y), colour);
  }
  return count;
}

// Grey 64 on the panel lies a quarter of the way from black to white, the segment that passes
// through it: over a whole tile the ordered methods give white at ranks r with
// (2r + 1) 3 x 255^2 < 2N x 3 x 64 x 255: 16 of Bayer's 64, 1028 of blue noise's 4096. Light
// green (100, 255, 100) lies 100/255 of the way from green to white: 25 and 1606 ranks.
TEST(DitherTonesTest, OrderedMethodsMixTheTwoEntriesAroundAColour) {
  struct Case {
    M method;
    int side;
    Pixel colour;
    Pixel upper;
    int expected;
  };
  const Case cases[] = {
      {M::kBayer8, 8, Grey(64), Colour(255, 255, 255), 16},
      {M::kBlueNoise, 64, Grey(64), Colour(255, 255, 255), 1028},
      {M::kBayer8, 8, Colour(100, 255, 100), Colour(255, 255, 255), 25},
      {M::kBlueNoise, 64, Colour(100, 255, 100), Colour(255, 255, 255), 1606},
  };
  for (const Case& c : cases) {
    RasterImage image = FlatImage(c.side, c.side, c.colour);
    InstallTable(image, 4, Table::kPanel);
    ASSERT_TRUE(Dither(image, c.method));
    EXPECT_EQ(CountOf(image, c.upper), c.expected) << static_cast<int>(c.method);
  }
}

// Blue noise at 1 bit: white where (2r + 1) 255 < 8192 v, r the committed matrix's rank.
TEST(DitherTonesTest, BlueNoiseFollowsTheCommittedMatrix) {
  static const std::uint16_t kMatrix[] = {
#include "utilities/blue_noise_matrix.inc"
  };
  for (const int level : {1, 100, 128, 254}) {
    RasterImage image = FlatImage(70, 66, Grey(level));
    ASSERT_TRUE(image.ChangeBitDepth(1));
    ASSERT_TRUE(Dither(image, M::kBlueNoise));
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        const int rank = kMatrix[(y % 64) * 64 + x % 64];
        ASSERT_EQ(image.PixelValue(x, y).red, (2 * rank + 1) * 255 < 8192 * level ? 255 : 0)
            << level << " at " << x << ", " << y;
      }
    }
  }
}

// The committed matrix is what its program makes, and holds every rank once.
TEST(DitherTonesTest, BlueNoiseMatrixIsWhatTheGeneratorMakes) {
  static const std::uint16_t kMatrix[] = {
#include "utilities/blue_noise_matrix.inc"
  };
  const std::vector<std::uint16_t> generated = GenerateBlueNoise();
  EXPECT_EQ(generated, std::vector<std::uint16_t>(std::begin(kMatrix), std::end(kMatrix)));
  std::vector<std::uint16_t> sorted = generated;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i);
}

std::vector<int> OneRowAtOneBit(const std::vector<int>& levels, M method) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(static_cast<int>(levels.size()), 1));
  for (int x = 0; x < image.Width(); ++x) image.PixelAt(x, 0) = Grey(levels[x]);
  EXPECT_TRUE(image.ChangeBitDepth(1));
  EXPECT_TRUE(Dither(image, method));
  std::vector<int> whites;
  for (int x = 0; x < image.Width(); ++x) whites.push_back(image.PixelValue(x, 0).red / 255);
  return whites;
}

// A row of 100s at 1 bit, where only the taps within the row count (shares rounded half away
// from zero; a level is white above 127):
// Jarvis 7, 5 /48: 100 black; 100 + 14.6 = 115 black; 100 + (500 + 805) / 48 = 127 black;
//   100 + (575 + 889) / 48 = 100 + 30.5 = 131 white.
// Stucki 8, 4 /42: 100; 100 + 19 = 119; 100 + (400 + 952) / 42 = 132 white; 100 + (476 - 984) / 42
//   = 88 black.
// Burkes 8, 4 /32: 100; 125; 100 + 43.75 = 144 white; 100 + (500 - 888) / 32 = 88 black.
// Sierra 5, 3 /32: 100; 100 + 15.6 = 116; 100 + 27.5 = 128 white; 100 + (348 - 635) / 32 = 91.
// Sierra2 4, 3 /16: 100; 125; 100 + 50 = 150 white; 100 + (375 - 420) / 16 = 97.
// Sierra Lite 2 /4: 100; 150 white; 100 - 52.5 = 47 black; 100 + 23.5 = 124 black.
TEST(DitherTonesTest, HandWorkedKernelRows) {
  const std::vector<int> row = {100, 100, 100, 100};
  EXPECT_EQ(OneRowAtOneBit(row, M::kJarvis), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(OneRowAtOneBit(row, M::kStucki), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(OneRowAtOneBit(row, M::kBurkes), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(OneRowAtOneBit(row, M::kSierra), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(OneRowAtOneBit(row, M::kSierra2), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(OneRowAtOneBit(row, M::kSierraLite), (std::vector<int>{0, 1, 0, 0}));
}

// Two rows under Sierra Lite, bottom row first and left to right, the top row right to left:
// bottom 100 black (1/4 of 100 = 25 to each of the top's x = 0 and, the tap at dx -1 reaching
// beyond, none), 100 + 50 = 150 white (-105: 26 to x = 0 and 1 of the top, halves away from
// zero: -26.25 -> -26). The top row from the right: x = 1: 100 - 26 = 74 black, passing 37 to
// x = 0: 100 + 25 - 26 + 37 = 136 white.
TEST(DitherTonesTest, HandWorkedRowsReachTheNextRow) {
  RasterImage image = FlatImage(2, 2, Grey(100));
  ASSERT_TRUE(image.ChangeBitDepth(1));
  ASSERT_TRUE(Dither(image, M::kSierraLite));
  EXPECT_EQ(image.PixelValue(0, 1).red, 0);
  EXPECT_EQ(image.PixelValue(1, 1).red, 255);
  EXPECT_EQ(image.PixelValue(1, 0).red, 0);
  EXPECT_EQ(image.PixelValue(0, 0).red, 255);
}

// Pure red's luma is 76: the nearest of the 16 greys by luma is 68 (entry 4); by the channels'
// distance, 85 (entry 5), as a save chooses.
TEST(DitherTonesTest, NearestLumaTakesTheGreyOfTheLuma) {
  for (const auto& [method, entry] : {std::pair{M::kNearestLuma, 4}, {M::kNearest, 5}}) {
    RasterImage image = FlatImage(3, 2, Colour(255, 0, 0));
    InstallTable(image, 4, Table::kGreyRamp);
    ASSERT_TRUE(Dither(image, method));
    EXPECT_EQ(image.PixelValue(1, 1).red, 17 * entry) << static_cast<int>(method);
  }
  // On a colour table it is the save's choice.
  RasterImage image = FlatImage(3, 2, Colour(200, 30, 90));
  RasterImage saved = image;
  InstallTable(image, 8, Table::kStandard);
  InstallTable(saved, 8, Table::kStandard);
  ASSERT_TRUE(Dither(image, M::kNearestLuma));
  ASSERT_TRUE(Dither(saved, M::kNearest));
  EXPECT_TRUE(SameColour(image.PixelValue(0, 0), saved.PixelValue(0, 0)));
}

// A chart of pure colours and greys keeps each patch's luma at 1 bit, 4 greys and 16 greys.
const Pixel kChart[] = {Colour(255, 0, 0),
                        Colour(0, 255, 0),
                        Colour(0, 0, 255),
                        Colour(255, 255, 0),
                        Colour(0, 255, 255),
                        Colour(255, 0, 255),
                        Grey(32),
                        Grey(100),
                        Grey(128),
                        Grey(200),
                        Colour(200, 120, 40)};

double PatchLumaError(const Pixel& colour, int depth, Table table, M method) {
  RasterImage image = FlatImage(64, 64, colour);
  InstallTable(image, depth, table);
  EXPECT_TRUE(Dither(image, method));
  return std::abs(MeanLuma(image) - Luma(colour));
}

TEST(DitherTonesTest, ChartPatchesKeepTheirLuma) {
  const TableCase greyTables[] = {
      {1, Table::kStandard}, {4, Table::kFourGreys}, {4, Table::kGreyRamp}};
  for (const TableCase& tc : greyTables) {
    for (const Pixel& colour : kChart) {
      for (const M method : kToneKeepingMethods) {
        EXPECT_LE(PatchLumaError(colour, tc.depth, tc.table, method), 3.0)
            << tc.depth << " " << static_cast<int>(tc.table) << " " << static_cast<int>(method)
            << " luma " << Luma(colour);
      }
      // Atkinson keeps back a quarter of each error: measured up to 32 levels at 1 bit on these
      // patches (grey 32 comes out black), within 3 on the 16 greys.
      EXPECT_LE(PatchLumaError(colour, tc.depth, tc.table, M::kAtkinson),
                tc.table == Table::kGreyRamp ? 3.0 : 32.0);
    }
  }
  for (const Pixel& colour : kChart) {
    EXPECT_LE(PatchLumaError(colour, 4, Table::kGreyRamp, M::kNearestLuma), 8.5);
  }
}

// Gamma: the 256 greys with the nearest luma give each level's gamma curve; at 1 bit in linear
// light, grey 128 (light 0.2158) is about 21.6 % white, where code values make it a half.
TEST(DitherTonesTest, GammaAndLinearOnGreyPatches) {
  for (const double gamma : {0.45, 2.2, 10.0}) {
    RasterImage image;
    ASSERT_TRUE(image.Resize(256, 1));
    for (int x = 0; x < 256; ++x) image.PixelAt(x, 0) = Grey(x);
    InstallTable(image, 8, Table::kGreyRamp);
    ASSERT_TRUE(Dither(image, DitherOptions{M::kNearestLuma, gamma, false}));
    for (int x = 0; x < 256; ++x) {
      const double exact = 255.0 * std::pow(x / 255.0, 1.0 / gamma);
      EXPECT_LE(std::abs(image.PixelValue(x, 0).red - exact), 0.5 + 1e-9) << gamma << " " << x;
    }
  }
  for (const M method : {M::kFloydSteinberg, M::kJarvis, M::kBayer8, M::kBlueNoise}) {
    RasterImage image = FlatImage(64, 64, Grey(128));
    ASSERT_TRUE(image.ChangeBitDepth(1));
    ASSERT_TRUE(Dither(image, DitherOptions{method, 1.0, true}));
    const double light = std::pow((128 / 255.0 + 0.055) / 1.055, 2.4);
    EXPECT_NEAR(CountOf(image, Grey(255)) / 4096.0, light, 0.01) << static_cast<int>(method);
  }
  // Colour tables in light: grey 128 on the panel, its dots' light in each channel that light.
  RasterImage image = FlatImage(64, 64, Grey(128));
  InstallTable(image, 4, Table::kPanel);
  ASSERT_TRUE(Dither(image, DitherOptions{M::kFloydSteinberg, 1.0, true}));
  for (int c = 0; c < 3; ++c) {
    double light = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const Pixel p = image.PixelValue(x, y);
        const int level = c == 0 ? p.blue : c == 1 ? p.green : p.red;
        light += level == 0 ? 0.0 : std::pow((level / 255.0 + 0.055) / 1.055, 2.4);
      }
    }
    EXPECT_NEAR(light / 4096, 0.2158, 0.01) << c;
  }
}

TEST(DitherTonesTest, GammaOutsideItsRangeIsRefused) {
  for (const double gamma : {0.0, 0.09, 10.5, std::nan("")}) {
    RasterImage image = FlatImage(4, 4, Grey(90));
    ASSERT_TRUE(image.ChangeBitDepth(1));
    EXPECT_FALSE(Dither(image, DitherOptions{M::kFloydSteinberg, gamma, false})) << gamma;
    EXPECT_EQ(image.PixelValue(0, 0).red, 90);
  }
}

}  // namespace
}  // namespace bwshade
