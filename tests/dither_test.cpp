// Dithering to an image's own table: hand-checked rows and patterns, the save's nearest colours,
// only table colours in every output, and files that independent decoders read as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bmp/nearest_colour_search.h"
#include "bwshade/image.h"
#include "support/decoded_pixels.h"
#include "support/image_fixtures.h"
#include "support/test_files.h"
#include "support/test_random.h"
#include "utilities/dither_choices.h"
#include "utilities/dither_rows.h"

namespace bwshade {
namespace {

using test::FlatImage;
using test::Grey;

enum class Table { kStandard, kGreyRamp, kSetByEntry };

constexpr DitherMethod kMethods[] = {DitherMethod::kNearest, DitherMethod::kFloydSteinberg,
                                     DitherMethod::kAtkinson, DitherMethod::kBayer8};
constexpr Table kTables[] = {Table::kStandard, Table::kGreyRamp, Table::kSetByEntry};
constexpr int kIndexedDepths[] = {1, 4, 8};

// Entries of their own, one repeated, with an alpha that no standard entry has.
void SetEntries(RasterImage& image) {
  test::Random random(77);
  for (int index = 0; index < image.PaletteSize(); ++index) {
    image.SetPaletteEntry(index, Pixel{static_cast<std::uint8_t>(random.Below(256)),
                                       static_cast<std::uint8_t>(random.Below(256)),
                                       static_cast<std::uint8_t>(random.Below(256)), 5});
  }
  image.SetPaletteEntry(image.PaletteSize() - 1, image.PaletteEntry(0));
}

void InstallTable(RasterImage& image, int depth, Table table) {
  ASSERT_TRUE(image.ChangeBitDepth(depth));
  if (table == Table::kGreyRamp) {
    ASSERT_TRUE(image.FillGreyPalette());
  } else if (table == Table::kSetByEntry) {
    SetEntries(image);
  }
}

RasterImage RandomImage(int width, int height, std::uint32_t seed) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(width, height));
  test::Random random(seed);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      image.PixelAt(x, y) = Pixel{static_cast<std::uint8_t>(random.Below(256)),
                                  static_cast<std::uint8_t>(random.Below(256)),
                                  static_cast<std::uint8_t>(random.Below(256)), 0};
    }
  }
  return image;
}

// A smooth picture with every channel running its own way, where diffusion has work to do.
RasterImage GradientImage(int width, int height) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(width, height));
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      image.PixelAt(x, y) =
          Pixel{static_cast<std::uint8_t>(255 * x / (width - 1)),
                static_cast<std::uint8_t>(255 * y / (height - 1)),
                static_cast<std::uint8_t>(255 - 255 * (x + y) / (width + height)), 0};
    }
  }
  return image;
}

// The light corner of colour space, where the standard 8-bit table's white replaces a grid entry.
RasterImage LightImage(int width, int height) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(width, height));
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      image.PixelAt(x, y) =
          Pixel{static_cast<std::uint8_t>(255 - x % 24), static_cast<std::uint8_t>(255 - y % 12),
                static_cast<std::uint8_t>(200 + (x + y) % 56), 0};
    }
  }
  return image;
}

// The table index of every pixel after Dither, top row first; -1 for a pixel that is no entry.
std::vector<int> Indices(const RasterImage& image) {
  std::vector<int> indices;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel pixel = image.PixelValue(x, y);
      const int index = image.NearestPaletteIndex(pixel);
      const bool isEntry = test::PixelBytes(image.PaletteEntry(index)) == test::PixelBytes(pixel);
      indices.push_back(isEntry ? index : -1);
    }
  }
  return indices;
}

std::vector<int> DitheredGreyRow(const std::vector<int>& levels, DitherMethod method) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(static_cast<int>(levels.size()), 1));
  for (int x = 0; x < image.Width(); ++x) image.PixelAt(x, 0) = Grey(levels[x]);
  EXPECT_TRUE(image.ChangeBitDepth(1));
  EXPECT_TRUE(Dither(image, method));
  return Indices(image);
}

TEST(DitherTest, DepthsWithoutTableAreRefusedUntouched) {
  for (const int depth : {16, 24, 32}) {
    for (const DitherMethod method : kMethods) {
      RasterImage image = RandomImage(9, 5, 3);
      ASSERT_TRUE(image.ChangeBitDepth(depth));
      const auto before = test::AllPixels(image);
      EXPECT_FALSE(Dither(image, method)) << depth;
      EXPECT_EQ(test::AllPixels(image), before) << depth;
    }
  }
}

// Worked by hand at 1 bit, black and white. Floyd-Steinberg: 100 is black, passing 7/16 of 100
// on; 100 + 44 is white, passing 7/16 of -111 on; 100 - 49 is black. Atkinson passes 1/8 to each
// of the next two: 100 is black, 100 + 13 is black, 100 + 13 + 14 = 127 is still black.
TEST(DitherTest, HandWorkedRows) {
  EXPECT_EQ(DitheredGreyRow({100, 100, 100}, DitherMethod::kFloydSteinberg),
            (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(DitheredGreyRow({100, 100, 100}, DitherMethod::kAtkinson), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(DitheredGreyRow({100, 100, 100}, DitherMethod::kNearest), (std::vector<int>{0, 0, 0}));
  // Bayer values 0, 32 and 8 of the top row: offsets of +126, -2 and +94 (of 63, -1 and 47 times
  // 255 / 128, rounded half away from zero).
  EXPECT_EQ(DitheredGreyRow({100, 100, 100}, DitherMethod::kBayer8), (std::vector<int>{1, 0, 1}));
}

// Floyd-Steinberg runs the bottom row left to right and the next right to left; Atkinson runs
// every row left to right. Under a black bottom row, which spreads no error, the top row comes out
// as the one-row picture of its mirror image, mirrored back (or as itself for Atkinson).
TEST(DitherTest, RowDirections) {
  const std::vector<int> levels = {100, 100, 100, 200, 50, 140, 160, 90, 128};
  const std::vector<int> mirrored(levels.rbegin(), levels.rend());
  for (const DitherMethod method : {DitherMethod::kFloydSteinberg, DitherMethod::kAtkinson}) {
    RasterImage image = FlatImage(static_cast<int>(levels.size()), 2, Grey(0));
    for (int x = 0; x < image.Width(); ++x) image.PixelAt(x, 0) = Grey(levels[x]);
    ASSERT_TRUE(image.ChangeBitDepth(1));
    ASSERT_TRUE(Dither(image, method));
    const std::vector<int> all = Indices(image);
    const std::vector<int> top(all.begin(), all.begin() + image.Width());
    const std::vector<int> forwards = DitheredGreyRow(levels, method);
    std::vector<int> backwards = DitheredGreyRow(mirrored, method);
    std::reverse(backwards.begin(), backwards.end());
    ASSERT_NE(forwards, backwards) << "the row must tell the directions apart";
    EXPECT_EQ(top, method == DitherMethod::kFloydSteinberg ? backwards : forwards);
  }
}

// The 8 x 8 Bayer matrix, rows from the top of the picture.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// At 1 bit a grey a quarter, a half and three quarters of the way to white is white where the
// matrix holds less than 16, 32 and 48, and grey 8 (8 + 122 > 127.5 >= 8 + 118) where it holds 0
// or 1. The matrix's rows 0 and 4 hold the same places below multiples of 4 but not below 2, so
// with the height of 13, grey 8 tells y from the top from y from the bottom.
TEST(DitherTest, BayerGivesTheMatrixPattern) {
  for (const auto& [level, whiteBelow] : {std::pair{8, 2}, {64, 16}, {128, 32}, {192, 48}}) {
    RasterImage image = FlatImage(19, 13, Grey(level));
    ASSERT_TRUE(image.ChangeBitDepth(1));
    ASSERT_TRUE(Dither(image, DitherMethod::kBayer8));
    const std::vector<int> indices = Indices(image);
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        EXPECT_EQ(indices[static_cast<std::size_t>(y * image.Width() + x)],
                  kBayer[y % 8][x % 8] < whiteBelow ? 1 : 0)
            << level << " at " << x << ", " << y;
      }
    }
  }
}

// Between two entries of the 16-grey ramp (51 and 68), 55 is 4/17 of the way up; the offsets of
// (63 - 2b) / 128 times the ramp's step of 17 take the upper entry where b < 15.
TEST(DitherTest, BayerOffsetsSpanOneStepOfTheTable) {
  RasterImage image = FlatImage(8, 8, Grey(55));
  InstallTable(image, 4, Table::kGreyRamp);
  ASSERT_TRUE(Dither(image, DitherMethod::kBayer8));
  const std::vector<int> indices = Indices(image);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(indices[y * 8 + x], kBayer[y][x] < 15 ? 4 : 3);
  }
}

TEST(DitherTest, FlatMidGreyAtOneBitIsHalfWhite) {
  const int width = 64;
  const int height = 48;
  for (const DitherMethod method :
       {DitherMethod::kFloydSteinberg, DitherMethod::kAtkinson, DitherMethod::kBayer8}) {
    RasterImage image = FlatImage(width, height, Grey(128));
    ASSERT_TRUE(image.ChangeBitDepth(1));
    ASSERT_TRUE(Dither(image, method));
    const std::vector<int> indices = Indices(image);
    const auto white = std::count(indices.begin(), indices.end(), 1);
    EXPECT_EQ(std::count(indices.begin(), indices.end(), 0) + white, width * height);
    EXPECT_NEAR(static_cast<double>(white), width * height / 2.0, width)
        << static_cast<int>(method);
  }
}

// With nothing to spread, error diffusion leaves every pixel of a table colour as it is.
TEST(DitherTest, DiffusionOfAFlatTableColourChangesNothing) {
  for (const int depth : kIndexedDepths) {
    for (const Table table : kTables) {
      RasterImage probe;
      InstallTable(probe, depth, table);
      for (const int entry : {0, probe.PaletteSize() / 2 - 1, probe.PaletteSize() - 2}) {
        for (const DitherMethod method : {DitherMethod::kFloydSteinberg, DitherMethod::kAtkinson}) {
          RasterImage image = FlatImage(11, 7, probe.PaletteEntry(entry));
          InstallTable(image, depth, table);
          ASSERT_TRUE(Dither(image, method));
          const std::vector<int> indices = Indices(image);
          EXPECT_EQ(std::count(indices.begin(), indices.end(), entry), 11 * 7)
              << depth << " " << static_cast<int>(table) << " " << entry;
        }
      }
    }
  }
}

TEST(DitherTest, NearestIsWhatASaveWritesByItself) {
  for (const int depth : kIndexedDepths) {
    for (const Table table : kTables) {
      RasterImage plain = RandomImage(13, 6, 11);
      RasterImage dithered = RandomImage(13, 6, 11);
      InstallTable(plain, depth, table);
      InstallTable(dithered, depth, table);
      ASSERT_TRUE(Dither(dithered, DitherMethod::kNearest));
      std::vector<std::uint8_t> plainBytes;
      std::vector<std::uint8_t> ditheredBytes;
      ASSERT_TRUE(plain.SaveToMemory(plainBytes));
      ASSERT_TRUE(dithered.SaveToMemory(ditheredBytes));
      EXPECT_EQ(ditheredBytes, plainBytes) << depth << " " << static_cast<int>(table);
    }
  }
}

TEST(DitherTest, EveryMethodGivesOnlyTableColours) {
  for (const int depth : kIndexedDepths) {
    for (const Table table : kTables) {
      for (const DitherMethod method : kMethods) {
        for (const bool gradient : {false, true}) {
          RasterImage image = gradient ? GradientImage(40, 9) : RandomImage(23, 17, 5);
          InstallTable(image, depth, table);
          ASSERT_TRUE(Dither(image, method));
          const std::vector<int> indices = Indices(image);
          EXPECT_EQ(std::count(indices.begin(), indices.end(), -1), 0)
              << depth << " " << static_cast<int>(table) << " " << static_cast<int>(method);
        }
      }
    }
  }
}

// The diffusion as documented, written plainly over the whole picture: errors in whole levels,
// shares summed in units of 1/denominator, divided rounded half away from zero, the wanted colour
// clamped, and the image's own nearest entry; on a grey table all of it on the luma, with the
// nearest grey.
struct Share {
  int dx;
  int rowsAhead;
  int weight;
};

struct Kernel {
  DitherMethod method;
  std::vector<Share> shares;
  int denominator;
  bool serpentine;
};

const std::vector<Kernel>& Kernels() {
  static const std::vector<Kernel> kernels = {
      {DitherMethod::kFloydSteinberg, {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}, 16, true},
      {DitherMethod::kAtkinson,
       {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}},
       8,
       false},
      {DitherMethod::kJarvis,
       {{1, 0, 7},
        {2, 0, 5},
        {-2, 1, 3},
        {-1, 1, 5},
        {0, 1, 7},
        {1, 1, 5},
        {2, 1, 3},
        {-2, 2, 1},
        {-1, 2, 3},
        {0, 2, 5},
        {1, 2, 3},
        {2, 2, 1}},
       48,
       true},
      {DitherMethod::kStucki,
       {{1, 0, 8},
        {2, 0, 4},
        {-2, 1, 2},
        {-1, 1, 4},
        {0, 1, 8},
        {1, 1, 4},
        {2, 1, 2},
        {-2, 2, 1},
        {-1, 2, 2},
        {0, 2, 4},
        {1, 2, 2},
        {2, 2, 1}},
       42,
       true},
      {DitherMethod::kBurkes,
       {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}},
       32,
       true},
      {DitherMethod::kSierra,
       {{1, 0, 5},
        {2, 0, 3},
        {-2, 1, 2},
        {-1, 1, 4},
        {0, 1, 5},
        {1, 1, 4},
        {2, 1, 2},
        {-1, 2, 2},
        {0, 2, 3},
        {1, 2, 2}},
       32,
       true},
      {DitherMethod::kSierra2,
       {{1, 0, 4}, {2, 0, 3}, {-2, 1, 1}, {-1, 1, 2}, {0, 1, 3}, {1, 1, 2}, {2, 1, 1}},
       16,
       true},
      {DitherMethod::kSierraLite, {{1, 0, 2}, {-1, 1, 1}, {0, 1, 1}}, 4, true},
  };
  return kernels;
}

bool IsGreyTable(const RasterImage& image) {
  for (int i = 0; i < image.PaletteSize(); ++i) {
    const Pixel p = image.PaletteEntry(i);
    if (p.blue != p.green || p.green != p.red) return false;
  }
  return true;
}

int PlainLuma(const Pixel& p) { return (299 * p.red + 587 * p.green + 114 * p.blue + 500) / 1000; }

int NearestGrey(const RasterImage& image, int level) {
  int best = 0;
  for (int i = 1; i < image.PaletteSize(); ++i) {
    if (std::abs(image.PaletteEntry(i).blue - level) <
        std::abs(image.PaletteEntry(best).blue - level)) {
      best = i;
    }
  }
  return best;
}

std::vector<int> PlainDiffusion(const RasterImage& image, const Kernel& kernel) {
  const int width = image.Width();
  const int height = image.Height();
  const bool grey = IsGreyTable(image);
  const int channels = grey ? 1 : 3;
  std::vector<int> given(static_cast<std::size_t>(width * height * channels), 0);
  std::vector<int> indices(static_cast<std::size_t>(width * height), -1);
  const int denominator = kernel.denominator;
  auto rounded = [denominator](int sum) {
    const int magnitude = ((sum < 0 ? -sum : sum) + denominator / 2) / denominator;
    return sum < 0 ? -magnitude : magnitude;
  };
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    const int y = height - 1 - fileRow;
    const bool backwards = kernel.serpentine && fileRow % 2 == 1;
    for (int i = 0; i < width; ++i) {
      const int x = backwards ? width - 1 - i : i;
      const Pixel pixel = image.PixelValue(x, y);
      const int* sums = &given[static_cast<std::size_t>((y * width + x) * channels)];
      const int colour[3] = {pixel.blue, pixel.green, pixel.red};
      const int luma[1] = {PlainLuma(pixel)};
      const int* source = grey ? luma : colour;
      int wanted[3];
      for (int c = 0; c < channels; ++c)
        wanted[c] = std::clamp(source[c] + rounded(sums[c]), 0, 255);
      const int index =
          grey ? NearestGrey(image, wanted[0])
               : image.NearestPaletteIndex(Pixel{static_cast<std::uint8_t>(wanted[0]),
                                                 static_cast<std::uint8_t>(wanted[1]),
                                                 static_cast<std::uint8_t>(wanted[2]), 0});
      indices[static_cast<std::size_t>(y * width + x)] = index;
      const Pixel chosen = image.PaletteEntry(index);
      const int chosenLevels[3] = {chosen.blue, chosen.green, chosen.red};
      for (const Share& share : kernel.shares) {
        const int tx = x + (backwards ? -share.dx : share.dx);
        const int ty = y - share.rowsAhead;
        if (tx < 0 || tx >= width || ty < 0) continue;
        for (int c = 0; c < channels; ++c) {
          given[static_cast<std::size_t>((ty * width + tx) * channels + c)] +=
              share.weight * (wanted[c] - chosenLevels[c]);
        }
      }
    }
  }
  return indices;
}

TEST(DitherTest, DiffusionFollowsItsDocumentedArithmetic) {
  for (const int depth : kIndexedDepths) {
    for (const Table table : kTables) {
      for (int picture = 0; picture < 3; ++picture) {
        const auto make = [picture] {
          return picture == 0   ? RandomImage(29, 19, 9)
                 : picture == 1 ? GradientImage(61, 23)
                                : LightImage(48, 24);
        };
        for (const Kernel& kernel : Kernels()) {
          RasterImage image = make();
          InstallTable(image, depth, table);
          const std::vector<int> expected = PlainDiffusion(image, kernel);
          ASSERT_TRUE(Dither(image, kernel.method));
          EXPECT_EQ(Indices(image), expected) << depth << " " << static_cast<int>(table) << " "
                                              << picture << " " << static_cast<int>(kernel.method);
        }
      }
    }
  }
}

// The standard table's grid entry, where it answers its whole cube, is the search's entry, with
// the error from the grid's levels, for every colour; and it answers for most colours. Sums
// beyond the channel range take the clamped level's step.
TEST(DitherTest, StandardGridAnswersAreTheNearestEntries) {
  RasterImage standard;
  ASSERT_TRUE(standard.ChangeBitDepth(8));
  Pixel table[256];
  for (int i = 0; i < 256; ++i) table[i] = standard.PaletteEntry(i);
  NearestColourSearch& search = NearestColourSearch::ForTable(table, 256);
  const StandardGrid& grid = StandardGrid::Get();
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(grid.Step(c, -255), grid.Step(c, 0));
    EXPECT_EQ(grid.Step(c, 510), grid.Step(c, 255));
  }
  int answered = 0;
  int wrong = 0;
  for (int colour = 0; colour < 1 << 24 && wrong < 5; ++colour) {
    const int levels[3] = {colour & 0xFF, colour >> 8 & 0xFF, colour >> 16};
    std::uint32_t steps = 0;
    for (int c = 0; c < 3; ++c) steps += static_cast<std::uint32_t>(grid.Step(c, levels[c]));
    const int index = StandardGrid::Entry(steps);
    if (!grid.AnswersCube(StandardGrid::Cube(steps))) continue;
    ++answered;
    const Pixel pixel{static_cast<std::uint8_t>(levels[0]), static_cast<std::uint8_t>(levels[1]),
                      static_cast<std::uint8_t>(levels[2]), 0};
    const int channels[3] = {table[index].blue, table[index].green, table[index].red};
    bool right = search.Find(pixel) == index;
    for (int c = 0; c < 3; ++c) {
      right = right && StandardGrid::Error(grid.Step(c, levels[c])) == levels[c] - channels[c];
    }
    if (!right) ++wrong;
    EXPECT_TRUE(right) << "colour " << colour << ": grid entry " << index;
  }
  EXPECT_GT(answered, 13 << 20);
}

// A top-down file streams its rows top first: nearest colours and Bayer need no other order.
TEST(DitherTest, RowDithererTakesNearestAndBayerRowsInAnyOrder) {
  for (const DitherMethod method : {DitherMethod::kNearest, DitherMethod::kBayer8}) {
    RasterImage image = GradientImage(21, 13);
    InstallTable(image, 4, Table::kGreyRamp);
    Pixel table[16];
    for (int i = 0; i < 16; ++i) table[i] = image.PaletteEntry(i);
    DitherRows ditherer(method, image.Width(), image.Height(), table, 16);
    ASSERT_TRUE(ditherer.IsReady());
    std::vector<int> streamed;
    for (int y = 0; y < image.Height(); ++y) {
      std::vector<Pixel> row;
      for (int x = 0; x < image.Width(); ++x) row.push_back(image.PixelValue(x, y));
      std::vector<std::uint8_t> indices(row.size());
      ditherer.DitherRow(row.data(), y, indices.data());
      streamed.insert(streamed.end(), indices.begin(), indices.end());
    }
    ASSERT_TRUE(Dither(image, method));
    EXPECT_EQ(streamed, Indices(image)) << static_cast<int>(method);
  }
}

#ifdef BWSHADE_PILLOW_PYTHON

// The red, green and blue bytes, top row first.
test::Bytes WrittenColours(const RasterImage& image) {
  test::Bytes colours;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel pixel = image.PixelValue(x, y);
      colours.insert(colours.end(), {pixel.red, pixel.green, pixel.blue});
    }
  }
  return colours;
}

// Standard tables and the grey ramps hold no colour twice, so the colours name the indices.
TEST(DitherTest, DecodersReadTheWrittenIndices) {
  const test::ScratchDirectory scratch;
  for (const int depth : kIndexedDepths) {
    for (const Table table : {Table::kStandard, Table::kGreyRamp}) {
      for (const DitherMethod method : kMethods) {
        RasterImage image = GradientImage(37, 11);
        InstallTable(image, depth, table);
        ASSERT_TRUE(Dither(image, method));
        const std::string path = scratch.File("dithered.bmp");
        ASSERT_TRUE(image.SaveToFile(path.c_str()));
        for (const char* decoder : {"pillow", "magick"}) {
          const test::DecodedPicture decoded = test::DecodeWith(decoder, path);
          ASSERT_TRUE(decoded.Decoded()) << decoded.refusal;
          EXPECT_EQ(decoded.Colours(), WrittenColours(image))
              << decoder << " " << depth << " " << static_cast<int>(table) << " "
              << static_cast<int>(method);
        }
      }
    }
  }
}

#else

TEST(DitherTest, DecodersReadTheWrittenIndices) {
  GTEST_SKIP() << "no Python with Pillow (python3-pil) and ImageMagick: nothing to compare with";
}

#endif

}  // namespace
}  // namespace bwshade
