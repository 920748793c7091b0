// 24- and 32-bit rows move between files and columns in blocks of rows and tiles of columns;
// these pictures cross both boundaries, have row fill, and stop inside a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::Bytes;

// 21 columns: a tile of 16 and a part tile; 70 rows: a block of 64 and a part block.
constexpr int kWidth = 21;
constexpr int kHeight = 70;

// A colour for every position, different in every channel, alpha included.
Pixel PositionColour(int x, int y) {
  return Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
               static_cast<std::uint8_t>(x * 7 + y * 3), static_cast<std::uint8_t>(200 + x)};
}

std::size_t RowBytes(int bytesPerPixel) {
  return (static_cast<std::size_t>(bytesPerPixel) * kWidth + 3) / 4 * 4;
}

// The pixel array written out by hand: rows bottom-up, zero fill.
Bytes PixelArray(int bytesPerPixel, int rows) {
  Bytes pixels;
  for (int y = kHeight - 1; y >= kHeight - rows; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const Pixel p = PositionColour(x, y);
      pixels.insert(pixels.end(), {p.blue, p.green, p.red});
      if (bytesPerPixel == 4) pixels.push_back(p.alpha);
    }
    pixels.resize(pixels.size() + RowBytes(bytesPerPixel) - 3 * kWidth -
                  (bytesPerPixel == 4 ? kWidth : 0));
  }
  return pixels;
}

Bytes File(int bits, const Bytes& pixels) {
  test::BmpFields fields;
  fields.biWidth = kWidth;
  fields.biHeight = kHeight;
  fields.biBitCount = static_cast<std::uint16_t>(bits);
  fields.pixels = pixels;
  return test::BuildBmp(fields);
}

void ExpectPixel(const Pixel& got, const Pixel& expected, int x, int y) {
  EXPECT_TRUE(got.blue == expected.blue && got.green == expected.green && got.red == expected.red &&
              got.alpha == expected.alpha)
      << "at x " << x << " y " << y;
}

class RowBlocksTest : public testing::TestWithParam<int> {
 protected:
  int Bits() const { return GetParam(); }
  int BytesPerPixel() const { return GetParam() / 8; }
  // What a load gives at (x, y): 24-bit files hold no alpha, so it stays 0.
  Pixel Loaded(int x, int y) const {
    Pixel p = PositionColour(x, y);
    if (Bits() == 24) p.alpha = 0;
    return p;
  }
  test::ScratchDirectory scratch;
};

TEST_P(RowBlocksTest, SaveWritesEveryRowBottomUpWithZeroFill) {
  RasterImage image;
  ASSERT_TRUE(image.ChangeBitDepth(Bits()));
  ASSERT_TRUE(image.Resize(kWidth, kHeight));
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) image.PixelAt(x, y) = PositionColour(x, y);
  }
  const std::string path = scratch.File("saved.bmp");
  ASSERT_TRUE(image.SaveToFile(path.c_str()));
  const Bytes saved = test::ReadFileBytes(path);
  Bytes expected = File(Bits(), PixelArray(BytesPerPixel(), kHeight));
  test::Put32(expected, 38, 3780);  // an unset resolution is saved as 3780
  test::Put32(expected, 42, 3780);
  EXPECT_EQ(saved, expected);
}

TEST_P(RowBlocksTest, LoadPlacesEveryRowAndColumn) {
  const std::string path =
      scratch.Write("whole.bmp", File(Bits(), PixelArray(BytesPerPixel(), kHeight)));
  RasterImage image;
  ASSERT_TRUE(image.LoadFromFile(path.c_str()));
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) ExpectPixel(image.PixelAt(x, y), Loaded(x, y), x, y);
  }
}

// Top-down rows (a common variant) go into the columns in the other order, tile rows included.
TEST_P(RowBlocksTest, LoadPlacesEveryRowOfATopDownFile) {
  const std::size_t rowBytes = RowBytes(BytesPerPixel());
  const Bytes bottomUp = PixelArray(BytesPerPixel(), kHeight);
  Bytes topDown;
  for (int row = kHeight - 1; row >= 0; --row) {
    const auto first = bottomUp.begin() + static_cast<std::ptrdiff_t>(rowBytes) * row;
    topDown.insert(topDown.end(), first, first + static_cast<std::ptrdiff_t>(rowBytes));
  }
  Bytes file = File(Bits(), topDown);
  test::Put32(file, 22, static_cast<std::uint32_t>(-kHeight));
  const std::string path = scratch.Write("top-down.bmp", file);
  RasterImage image;
  LoadReport report;
  ASSERT_TRUE(image.LoadFromFile(path.c_str(), report, BmpDialect::kCommonVariants));
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) ExpectPixel(image.PixelAt(x, y), Loaded(x, y), x, y);
  }
}

// 66 whole rows and part of the next: the first block is full, the second stops after two rows.
TEST_P(RowBlocksTest, LoadOfCutFileKeepsWholeRowsAndLeavesTheRestWhite) {
  constexpr int kRowsInFile = 66;
  Bytes pixels = PixelArray(BytesPerPixel(), kRowsInFile + 1);
  pixels.resize(pixels.size() - 5);
  const std::string path = scratch.Write("cut.bmp", File(Bits(), pixels));
  RasterImage image;
  ASSERT_TRUE(image.LoadFromFile(path.c_str()));
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      const bool inFile = y >= kHeight - kRowsInFile;
      ExpectPixel(image.PixelAt(x, y), inFile ? Loaded(x, y) : Pixel{255, 255, 255, 0}, x, y);
    }
  }
}

// Storage freed by one load is taken by a later one, so what was painted in it must not show.
TEST_P(RowBlocksTest, LoadOverEarlierPicturesLeavesNothingOfThem) {
  Bytes pixels = PixelArray(BytesPerPixel(), kHeight - 3);
  const std::string path = scratch.Write("cut.bmp", File(Bits(), pixels));
  RasterImage image;
  for (int load = 0; load < 3; ++load) {
    for (int x = 0; x < kWidth; ++x) {
      for (int y = 0; y < image.Height(); ++y) image.PixelAt(x, y) = Pixel{1, 2, 3, 255};
    }
    ASSERT_TRUE(image.LoadFromFile(path.c_str()));
  }
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      ExpectPixel(image.PixelAt(x, y), y >= 3 ? Loaded(x, y) : Pixel{255, 255, 255, 0}, x, y);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DirectDepths, RowBlocksTest, testing::Values(24, 32),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Bits";
                         });

}  // namespace
}  // namespace bwshade
