// The export end to end: the exact file it writes for good, damaged and missing inputs, and the
// cases in which it writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bwshade/bwshade.h"
#include "support/bmp_builder.h"

namespace bwshade {
namespace {

using test::BmpFields;
using test::BuildBmp;
using test::Bytes;

// Scratch paths are plain ASCII, so widening byte by byte is exact.
std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// A 24-bit file as the export writes it: bottom row first, rows of blue, green, red with fill.
Bytes Expected24Bit(int width, int height, const Bytes& pixels, std::int32_t resolution) {
  BmpFields fields;
  fields.biWidth = width;
  fields.biHeight = height;
  fields.biXPelsPerMeter = resolution;
  fields.biYPelsPerMeter = resolution;
  fields.pixels = pixels;
  return BuildBmp(fields);
}

const Bytes kOneWhitePixelUnsetResolution = Expected24Bit(1, 1, {255, 255, 255, 0}, 3780);
const Bytes kOneWhitePixelFileResolution = Expected24Bit(1, 1, {255, 255, 255, 0}, 2835);

class ExportTest : public ::testing::Test {
 protected:
  // Converts input (written to the scratch directory unless null) and returns the output.
  Bytes Convert(const Bytes* input) {
    const std::wstring in =
        Wide(input != nullptr ? scratch.Write("in.bmp", *input) : scratch.File("absent.bmp"));
    const std::wstring out = Wide(scratch.File("out.bmp"));
    EXPECT_EQ(BMP2BWShade(in.c_str(), out.c_str()), 999);
    EXPECT_TRUE(test::FileExists(scratch.File("out.bmp")));
    return test::ReadFileBytes(scratch.File("out.bmp"));
  }

  Bytes Convert(const BmpFields& fields) {
    const Bytes input = BuildBmp(fields);
    return Convert(&input);
  }

  bool ScratchIsEmpty() const { return std::filesystem::is_empty(scratch.Path()); }

  test::ScratchDirectory scratch;
};

TEST_F(ExportTest, MissingEmptyOrForeignInputGivesOneWhitePixel) {
  EXPECT_EQ(Convert(nullptr), kOneWhitePixelUnsetResolution);
  const Bytes empty;
  EXPECT_EQ(Convert(&empty), kOneWhitePixelUnsetResolution);
  // A wrong signature leaves the new image as it was made: one white pixel.
  const Bytes text = {'h', 'e', 'l', 'l', 'o', '\n'};
  EXPECT_EQ(Convert(&text), kOneWhitePixelUnsetResolution);
  BmpFields ba;
  ba.bfType = 0x4142;
  ba.pixels = {0, 0, 0, 0};
  EXPECT_EQ(Convert(ba), kOneWhitePixelUnsetResolution);
}

TEST_F(ExportTest, RefusedInputGivesOneWhitePixelWithTheFilesResolution) {
  BmpFields topDown;
  topDown.biHeight = -1;
  topDown.pixels = {0, 0, 0, 0};
  EXPECT_EQ(Convert(topDown), kOneWhitePixelFileResolution);
  BmpFields rle;
  rle.biBitCount = 8;
  rle.biCompression = 1;
  rle.afterHeader.assign(1024, 0);
  rle.pixels = {0, 1, 0, 1};
  EXPECT_EQ(Convert(rle), kOneWhitePixelFileResolution);
}

TEST_F(ExportTest, TwentyFourBitInputIsShadedExceptItsLastColumnAndRow) {
  BmpFields fields;
  fields.biWidth = 3;
  fields.biHeight = 2;
  fields.biXPelsPerMeter = 1234;
  fields.biYPelsPerMeter = 4321;
  // Bottom row (the last row): green, red, white, all kept. Top row: grey 128, grey 129, yellow.
  fields.pixels = {0,   255, 0,   0,   0,   255, 255, 255, 255, 0, 0, 0,
                   128, 128, 128, 129, 129, 129, 0,   255, 255, 0, 0, 0};
  BmpFields expected = fields;
  expected.pixels[15] = expected.pixels[16] = expected.pixels[17] = 255;
  EXPECT_EQ(Convert(fields), BuildBmp(expected));
}

TEST_F(ExportTest, ThirtyTwoBitInputComesOutAt24BitsWithoutAlpha) {
  BmpFields fields;
  fields.biBitCount = 32;
  fields.biWidth = 2;
  fields.biHeight = 2;
  fields.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 0, 255, 0, 9, 200, 200, 200, 10};
  const Bytes expected =
      Expected24Bit(2, 2, {1, 2, 3, 5, 6, 7, 0, 0, 255, 255, 255, 200, 200, 200, 0, 0}, 2835);
  EXPECT_EQ(Convert(fields), expected);
}

TEST_F(ExportTest, EightBitInputTakesItsTableColours) {
  BmpFields fields;
  fields.biBitCount = 8;
  fields.biWidth = 2;
  fields.biHeight = 2;
  fields.afterHeader.assign(1024, 0);
  test::Put32(fields.afterHeader, 4, 0x00102030);  // entry 1: red 0x10, green 0x20, blue 0x30
  test::Put32(fields.afterHeader, 8, 0x00C0C0C0);  // entry 2: bright grey
  fields.pixels = {1, 2, 0, 0, 2, 1, 0, 0};
  const Bytes expected = Expected24Bit(
      2, 2, {0x30, 0x20, 0x10, 192, 192, 192, 0, 0, 255, 255, 255, 0x30, 0x20, 0x10, 0, 0}, 2835);
  EXPECT_EQ(Convert(fields), expected);
}

TEST_F(ExportTest, TruncatedInputKeepsTheRowsReadAndWhiteAbove) {
  BmpFields fields;
  fields.biWidth = 3;
  fields.biHeight = 3;
  // Only the bottom row arrives; being the last row, it is kept however bright it is.
  fields.pixels = {0, 255, 0, 1, 2, 3, 255, 255, 255, 0, 0, 0, 9, 9};
  const Bytes white(12, 255);
  Bytes pixels = {0, 255, 0, 1, 2, 3, 255, 255, 255, 0, 0, 0};
  for (int row = 0; row < 2; ++row) {
    pixels.insert(pixels.end(), white.begin(), white.begin() + 9);
    pixels.insert(pixels.end(), 3, 0);
  }
  EXPECT_EQ(Convert(fields), Expected24Bit(3, 3, pixels, 2835));
}

TEST_F(ExportTest, NullInputPathGivesOneWhitePixel) {
  const std::wstring out = Wide(scratch.File("out.bmp"));
  EXPECT_EQ(BMP2BWShade(nullptr, out.c_str()), 999);
  EXPECT_EQ(test::ReadFileBytes(scratch.File("out.bmp")), kOneWhitePixelUnsetResolution);
}

TEST_F(ExportTest, OutputThatCannotBeCreatedWritesNothing) {
  const Bytes input = BuildBmp(BmpFields{});
  const std::wstring in = Wide(scratch.Write("in.bmp", input));
  EXPECT_EQ(BMP2BWShade(in.c_str(), nullptr), 999);
  EXPECT_EQ(BMP2BWShade(nullptr, nullptr), 999);
  const std::wstring inMissingDirectory = Wide(scratch.File("missing/out.bmp"));
  EXPECT_EQ(BMP2BWShade(in.c_str(), inMissingDirectory.c_str()), 999);
  EXPECT_FALSE(test::FileExists(scratch.File("missing")));
  if (test::FileExists("/dev/full")) {
    EXPECT_EQ(BMP2BWShade(in.c_str(), L"/dev/full"), 999);
  }
  std::filesystem::remove(scratch.File("in.bmp"));
  EXPECT_TRUE(ScratchIsEmpty());
}

}  // namespace
}  // namespace bwshade
