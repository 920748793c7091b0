// 16-bit pixel words: colour masks and their shifts, the gap after the masks, row fill, files cut
// short, and the 5-6-5 save.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::Append16;
using test::Append32;
using test::BmpFields;
using test::Bytes;

using Rgb = std::array<int, 3>;

// Turns Pixel's blue, green, red order into red, green, blue and leaves alpha out; tests that care
// about alpha check it separately.
Rgb RgbOf(const Pixel& pixel) { return Rgb{pixel.red, pixel.green, pixel.blue}; }

// Gives the 12 bytes of three 32-bit masks in the order red, green, blue, as they follow the info
// header.
Bytes MaskFields(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  Bytes bytes;
  for (const std::uint32_t mask : {red, green, blue}) Append32(bytes, mask);
  return bytes;
}

// The words are laid down in file order, so the first width words form the bottom row of the
// picture.
BmpFields SixteenBitFile(int width, int height, const std::vector<std::uint32_t>& rowsOfWords) {
  BmpFields fields;
  fields.biBitCount = 16;
  fields.biWidth = width;
  fields.biHeight = height;
  for (std::size_t i = 0; i < rowsOfWords.size(); ++i) {
    Append16(fields.pixels, rowsOfWords[i]);
    // BMP rows are padded to a multiple of four bytes. An odd number of 2-byte words leaves two
    // bytes over: at width 3, 6 bytes of pixels and 2 of fill make 8.
    if (width % 2 == 1 && (i + 1) % static_cast<std::size_t>(width) == 0) {
      Append16(fields.pixels, 0xBEEF);  // row fill, never a pixel
    }
  }
  return fields;
}

struct WordCase {
  const char* name;
  std::uint32_t compression;
  Bytes masks;  // the 12 bytes after the info header when compression is 3
  std::uint32_t word;
  Rgb expected;
};

class WordTest : public testing::TestWithParam<WordCase> {};

TEST_P(WordTest, LoadsThroughMasksAndShifts) {
  BmpFields fields = SixteenBitFile(1, 1, {GetParam().word});
  fields.biCompression = GetParam().compression;
  // Empty for compression 0, so the pixel word then follows the header directly.
  fields.afterHeader = GetParam().masks;
  test::ScratchDirectory scratch;
  RasterImage image;
  ASSERT_TRUE(image.LoadFromFile(scratch.Write("word.bmp", test::BuildBmp(fields)).c_str()));
  EXPECT_EQ(image.BitDepth(), 16);
  // The expected values are exact, so they also pin that the low three bits of a loaded channel
  // stay zero.
  EXPECT_EQ(RgbOf(image.PixelAt(0, 0)), GetParam().expected);
  EXPECT_EQ(image.PixelAt(0, 0).alpha, 0);
}

// A field's highest bit is moved down to bit 4, then the value is multiplied by 8. In
// Fields565Mixed, 0x8841 holds red 17, six-bit green 2 and blue 1, giving 136, 8 and 8. A mask
// ending below bit 4 is not moved up: 0x000F yields 15 * 8 = 120, while 0xF000 reaches 30 * 8 =
// 240.
INSTANTIATE_TEST_SUITE_P(
    Masks, WordTest,
    testing::Values(
        WordCase{"Rgb555AllOnes", 0, {}, 0x7FFF, {248, 248, 248}},
        WordCase{"Rgb555IgnoresBit15", 0, {}, 0xFFFF, {248, 248, 248}},
        WordCase{"Rgb555Red", 0, {}, 0x7C00, {248, 0, 0}},
        WordCase{"Rgb555LowestBits", 0, {}, 0x0421, {8, 8, 8}},
        WordCase{"Fields565Green", 3, MaskFields(0xF800, 0x07E0, 0x001F), 0x07E0, {0, 248, 0}},
        WordCase{"Fields565LowestGreenBitDropped",
                 3,
                 MaskFields(0xF800, 0x07E0, 0x001F),
                 0x0020,
                 {0, 0, 0}},
        WordCase{"Fields565Mixed", 3, MaskFields(0xF800, 0x07E0, 0x001F), 0x8841, {136, 8, 8}},
        WordCase{"MaskUpperBytesIgnored",
                 3,
                 MaskFields(0xFFFFF800, 0xABCD07E0, 0x0001001F),
                 0xF800,
                 {248, 0, 0}},
        WordCase{"ZeroMaskGivesZero", 3, MaskFields(0, 0x07E0, 0x001F), 0xFFFF, {0, 248, 248}},
        WordCase{
            "NarrowLowMaskNotShifted", 3, MaskFields(0xF000, 0x0F00, 0x000F), 0x000F, {0, 0, 120}},
        WordCase{"NarrowHighMaskShiftedToBit4",
                 3,
                 MaskFields(0xF000, 0x0F00, 0x000F),
                 0xF700,
                 {240, 112, 0}},
        WordCase{"SwappedMasks", 3, MaskFields(0x001F, 0x03E0, 0x7C00), 0x001F, {248, 0, 0}}),
    [](const testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

TEST(Pixels16Test, GapAfterMasksOrHeaderIsSkipped) {
  struct GapCase {
    std::uint32_t compression;
    Bytes afterHeader;
  };
  Bytes fieldsWithGap = MaskFields(0xF800, 0x07E0, 0x001F);
  // The extra bytes are all ones, so a loader that ignored bfOffBits and read them as pixels would
  // give bright colours instead of blue and black.
  fieldsWithGap.insert(fieldsWithGap.end(), {0xFF, 0xFF, 0xFF, 0xFF});  // bfOffBits 70
  const GapCase cases[] = {{3, fieldsWithGap}, {0, Bytes(6, 0xFF)}};    // bfOffBits 60
  for (const GapCase& gapCase : cases) {
    // Both layouts use 0x001F as the blue mask, so one pair of words and one set of expected
    // colours serves both cases. Two words fill a row without padding.
    BmpFields fields = SixteenBitFile(2, 1, {0x001F, 0x0000});
    fields.biCompression = gapCase.compression;
    fields.afterHeader = gapCase.afterHeader;
    test::ScratchDirectory scratch;
    RasterImage image;
    ASSERT_TRUE(image.LoadFromFile(scratch.Write("gap.bmp", test::BuildBmp(fields)).c_str()));
    EXPECT_EQ(RgbOf(image.PixelAt(0, 0)), (Rgb{0, 0, 248})) << gapCase.compression;
    EXPECT_EQ(RgbOf(image.PixelAt(1, 0)), (Rgb{0, 0, 0})) << gapCase.compression;
  }
}

TEST(Pixels16Test, OddWidthRowsSkipTheirFill) {
  // Width 3, two rows: the bottom row comes first in the file.
  const BmpFields fields = SixteenBitFile(3, 2, {0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006});
  // Two rows of 6 pixel bytes and 2 fill bytes; this checks the helper's layout before the loader
  // is judged by it.
  ASSERT_EQ(fields.pixels.size(), 16u);
  test::ScratchDirectory scratch;
  RasterImage image;
  ASSERT_TRUE(image.LoadFromFile(scratch.Write("odd.bmp", test::BuildBmp(fields)).c_str()));
  for (int x = 0; x < 3; ++x) {
    // Words 1..3 belong to y = 1 and words 4..6 to y = 0. Had the fill been read as a pixel, the
    // whole top row would be shifted by one.
    EXPECT_EQ(image.PixelAt(x, 1).blue, 8 * (x + 1)) << x;
    EXPECT_EQ(image.PixelAt(x, 0).blue, 8 * (x + 4)) << x;
  }
}

struct CutCase {
  // Counts bytes of pixel data only, row fill included; the headers are always complete.
  std::size_t pixelBytesKept;
  std::array<int, 6> bottomThenTopBlue;  // -1: white, as before the load read anything
};

class TruncatedFileTest : public testing::TestWithParam<CutCase> {};

TEST_P(TruncatedFileTest, PixelsAfterTheCutRepeatTheLastWholeWord) {
  // Width 3, two rows of words whose blue is 8, 16, 24 (bottom) and 32, 40, 48 (top).
  BmpFields fields = SixteenBitFile(3, 2, {0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006});
  fields.pixels.resize(GetParam().pixelBytesKept);
  test::ScratchDirectory scratch;
  const std::string path = scratch.Write("cut.bmp", test::BuildBmp(fields));
  // Loaded over painted pictures: a later load takes storage an earlier one freed.
  RasterImage image;
  // Painting before each load, with alpha 255, makes leftovers from an earlier picture visible:
  // neither that colour nor that alpha may show through where the file had no data.
  for (int load = 0; load < 3; ++load) {
    for (int i = 0; i < 6; ++i) image.PixelAt(i % 3, i / 3) = Pixel{1, 2, 3, 255};
    ASSERT_TRUE(image.LoadFromFile(path.c_str()));
  }
  for (int i = 0; i < 6; ++i) {
    // Walks the pixels in file order: i 0..2 is the bottom row at y = 1 and i 3..5 the top row at
    // y = 0.
    const Pixel pixel = image.PixelAt(i % 3, i < 3 ? 1 : 0);
    const int expected = GetParam().bottomThenTopBlue[static_cast<std::size_t>(i)];
    if (expected < 0) {
      EXPECT_EQ(RgbOf(pixel), (Rgb{255, 255, 255})) << i;
    } else {
      EXPECT_EQ(RgbOf(pixel), (Rgb{0, 0, expected})) << i;
    }
    EXPECT_EQ(pixel.alpha, 0) << i;
  }
}

// Half a word does not count, so cuts at 0 and 1 leave the picture white. With 7 bytes the cut
// falls in the bottom row's fill and the top row repeats 24; with 11, one top word is whole and 32
// is repeated. With 14 only the last fill is missing and no pixel is lost.
INSTANTIATE_TEST_SUITE_P(
    Cuts, TruncatedFileTest,
    testing::Values(CutCase{0, {-1, -1, -1, -1, -1, -1}}, CutCase{1, {-1, -1, -1, -1, -1, -1}},
                    CutCase{2, {8, 8, 8, 8, 8, 8}}, CutCase{3, {8, 8, 8, 8, 8, 8}},
                    CutCase{6, {8, 16, 24, 24, 24, 24}}, CutCase{7, {8, 16, 24, 24, 24, 24}},
                    CutCase{8, {8, 16, 24, 24, 24, 24}}, CutCase{11, {8, 16, 24, 32, 32, 32}},
                    CutCase{14, {8, 16, 24, 32, 40, 48}}));

TEST(Pixels16Test, FileCutInsideTheMasksKeepsDefaultsForTheRest) {
  BmpFields fields;
  fields.biBitCount = 16;
  fields.biCompression = 3;
  // Only 4 of the 12 mask bytes exist, so the file ends before any pixel word. The load still
  // succeeds and the pixel keeps the white it had before reading.
  Append32(fields.afterHeader, 0x001F);  // red mask; green and blue never arrive
  test::ScratchDirectory scratch;
  RasterImage image;
  ASSERT_TRUE(image.LoadFromFile(scratch.Write("masks.bmp", test::BuildBmp(fields)).c_str()));
  EXPECT_EQ(RgbOf(image.PixelAt(0, 0)), (Rgb{255, 255, 255}));
}

// Arguments come as red, green, blue and are stored as blue, green, red, alpha. Each is cut to one
// byte, so values must stay in 0..255.
Pixel Colour(int red, int green, int blue, int alpha = 0) {
  return Pixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(alpha)};
}

TEST(Pixels16Test, SaveWritesMasksAnd565WordsWithZeroFill) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(3, 2));
  ASSERT_TRUE(image.ChangeBitDepth(16));
  // The 5-6-5 word has no room for alpha, so the 77 must leave no trace in the file.
  image.PixelAt(0, 1) = Colour(255, 255, 255, 77);
  // These levels lie below the bits that are kept (red and blue lose three, green two), so the
  // word is 0x0000.
  image.PixelAt(1, 1) = Colour(7, 3, 7);
  // 0x88 >> 3 = 17, 0x44 >> 2 = 17 and 0x08 >> 3 = 1 pack to 0x8800 + 0x0220 + 1 = 0x8A21, stored
  // low byte first as 21 8A.
  image.PixelAt(2, 1) = Colour(0x88, 0x44, 0x08);
  // Green 0xFC >> 2 = 63 fills the whole green field, 0x07E0. The other two pixels of this row are
  // never set and are saved as white, 0xFFFF.
  image.PixelAt(0, 0) = Colour(0, 0xFC, 0);
  test::ScratchDirectory scratch;
  const std::string path = scratch.File("saved.bmp");
  ASSERT_TRUE(image.SaveToFile(path.c_str()));
  const Bytes file = test::ReadFileBytes(path);
  // 54 header bytes and 12 mask bytes come before two rows of 8 bytes, 82 in all.
  ASSERT_EQ(file.size(), 66u + 8 * 2);
  // The header fields that depend on the masks and the padding: file size at 2, start of the
  // pixels at 10, compression at 30 and size of the pixel data at 34.
  EXPECT_EQ(test::Get32(file, 2), 82u);
  EXPECT_EQ(test::Get32(file, 10), 66u);
  EXPECT_EQ(test::Get32(file, 30), 3u);
  EXPECT_EQ(test::Get32(file, 34), 16u);
  EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 66), MaskFields(0xF800, 0x07E0, 0x001F));
  // Row y = 1 is written first, and its last two bytes are fill, which must be zero.
  const Bytes bottomRow = {0xFF, 0xFF, 0x00, 0x00, 0x21, 0x8A, 0, 0};
  EXPECT_EQ(Bytes(file.begin() + 66, file.begin() + 74), bottomRow);
  const Bytes topRow = {0xE0, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(Bytes(file.begin() + 74, file.end()), topRow);
}

TEST(Pixels16Test, SaveThenLoadKeepsTheTopFiveBitsOfEachChannel) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(5, 3));
  ASSERT_TRUE(image.ChangeBitDepth(16));
  for (int x = 0; x < 5; ++x) {
    // Stays within a byte at every position: the largest red is 37 * 4 + 11 * 2 = 170 and the
    // smallest green 255 - 29 * 4 = 139.
    for (int y = 0; y < 3; ++y)
      image.PixelAt(x, y) = Colour(37 * x + 11 * y, 255 - 29 * x, 53 * y + x);
  }
  test::ScratchDirectory scratch;
  const std::string path = scratch.File("round.bmp");
  ASSERT_TRUE(image.SaveToFile(path.c_str()));
  RasterImage loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
  ASSERT_EQ(loaded.Width(), 5);
  ASSERT_EQ(loaded.Height(), 3);
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 3; ++y) {
      const Pixel saved = image.PixelAt(x, y);
      // Green is saved with six bits, but loading keeps only the top five, so the same mask
      // applies to all three channels: green 139 comes back as 136.
      EXPECT_EQ(RgbOf(loaded.PixelAt(x, y)),
                (Rgb{saved.red & 0xF8, saved.green & 0xF8, saved.blue & 0xF8}))
          << x << "," << y;
    }
  }
}

TEST(Pixels16Test, SaveThatCannotWriteEverythingFails) {
  // On Linux this device refuses every write as if the disk were full; where it does not exist the
  // test is skipped.
  if (!test::FileExists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  RasterImage image;
  // 300 * 300 words are 180000 bytes, far more than a usual stdio buffer, so writing fails well
  // before the file is closed.
  ASSERT_TRUE(image.Resize(300, 300));
  ASSERT_TRUE(image.ChangeBitDepth(16));
  EXPECT_FALSE(image.SaveToFile("/dev/full"));
}

}  // namespace
}  // namespace bwshade
