// Rows of 1, 4 and 8 bits: packing at odd widths, the length test, palette alpha, and every depth
// through a save and a load.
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

using test::Bytes;

// Takes red first while Pixel is initialised blue first, so the order is turned round here. Alpha
// defaults to 0, which is also the alpha these tests expect of white.
Pixel Colour(int red, int green, int blue, int alpha = 0) {
  return Pixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(alpha)};
}

// Lists the channels as blue, green, red, alpha; expected arrays written by hand must use that
// order. As ints they print as plain numbers when a comparison fails.
std::array<int, 4> Channels(const Pixel& pixel) {
  return {pixel.blue, pixel.green, pixel.red, pixel.alpha};
}

// A table in which every entry differs from every other in colour and carries its own alpha.
Pixel DistinctEntry(int index) {
  // Blue is the index itself, which makes the entries distinct for 0 to 255. Entry 1 has red 254,
  // green 37, blue 1 and alpha 0x5B.
  return Colour(255 - index, (index * 37) % 256, index, index ^ 0x5A);
}

// Call this after ChangeBitDepth, since the depth decides how many entries there are to fill.
void FillDistinctTable(RasterImage& image) {
  for (int i = 0; i < image.PaletteSize(); ++i) image.SetPaletteEntry(i, DistinctEntry(i));
}

// Any depth other than 1 or 4 goes to the 8-bit decoder, so callers must pass only 1, 4 or 8.
bool Decode(RasterImage& image, int depth, const std::uint8_t* row, int length, int y) {
  if (depth == 1) return image.DecodeRow1(row, length, y);
  if (depth == 4) return image.DecodeRow4(row, length, y);
  return image.DecodeRow8(row, length, y);
}

// Counterpart of Decode with the same choice by depth; the result tells whether the row was long
// enough.
bool Encode(const RasterImage& image, int depth, std::uint8_t* row, int length, int y) {
  if (depth == 1) return image.EncodeRow1(row, length, y);
  if (depth == 4) return image.EncodeRow4(row, length, y);
  return image.EncodeRow8(row, length, y);
}

// The two byte lists differ only in the spare bits. For indices 0, 1, 1 the file byte 0x7F is 0111
// 1111, whose last five bits must be ignored, while encoding gives 0110 0000, or 0x60, with those
// bits cleared.
struct PackingCase {
  const char* name;
  int depth;
  std::vector<int> indices;  // one per pixel, x = 0 first
  Bytes fileBytes;           // decoded to the indices; bits after the last pixel are set
  Bytes encodedBytes;        // what encoding the indices writes
  Pixel EntryOfPixel(int x) const { return DistinctEntry(indices.at(static_cast<std::size_t>(x))); }
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of a dump of
// the object's bytes.
void PrintTo(const PackingCase& packing, std::ostream* out) { *out << packing.name; }

class PackingTest : public testing::TestWithParam<PackingCase> {};

TEST_P(PackingTest, DecodesIndicesThroughTheTableWithAlpha) {
  const PackingCase& packing = GetParam();
  RasterImage image;
  // The second row is there to stay untouched: only row 1 is decoded, and row 0 must still be
  // white afterwards.
  ASSERT_TRUE(image.Resize(static_cast<int>(packing.indices.size()), 2));
  ASSERT_TRUE(image.ChangeBitDepth(packing.depth));
  FillDistinctTable(image);
  ASSERT_TRUE(Decode(image, packing.depth, packing.fileBytes.data(),
                     static_cast<int>(packing.fileBytes.size()), 1));
  for (int x = 0; x < image.Width(); ++x) {
    EXPECT_EQ(Channels(image.PixelAt(x, 1)), Channels(packing.EntryOfPixel(x))) << x;
    EXPECT_EQ(Channels(image.PixelAt(x, 0)), Channels(Colour(255, 255, 255))) << x;
  }
}

TEST_P(PackingTest, EncodesOnlyTheBytesThatHoldPixels) {
  const PackingCase& packing = GetParam();
  RasterImage image;
  ASSERT_TRUE(image.Resize(static_cast<int>(packing.indices.size()), 1));
  ASSERT_TRUE(image.ChangeBitDepth(packing.depth));
  FillDistinctTable(image);
  // Pixels take exact table colours, and as no two entries are alike, each pixel has one index it
  // can encode to.
  for (int x = 0; x < image.Width(); ++x) image.PixelAt(x, 0) = packing.EntryOfPixel(x);
  // Three marked bytes follow the packed ones and are included in the length passed. They must
  // keep 0xEE, so filling up a row is not the encoder's work.
  Bytes row(packing.encodedBytes.size() + 3, 0xEE);
  ASSERT_TRUE(Encode(image, packing.depth, row.data(), static_cast<int>(row.size()), 0));
  Bytes expected = packing.encodedBytes;
  expected.insert(expected.end(), 3, 0xEE);
  EXPECT_EQ(row, expected);
}

// The first pixel sits in the highest bits. 0xA5 is 1010 0101 at one bit and the indices 10, 5 at
// four bits. At width 9 the ninth pixel is the top bit of the second byte: 0x7F decodes to 0 and
// encodes back as 0x00.
INSTANTIATE_TEST_SUITE_P(
    Depths, PackingTest,
    testing::Values(
        PackingCase{"OneBitA5", 1, {1, 0, 1, 0, 0, 1, 0, 1}, {0xA5}, {0xA5}},
        PackingCase{"OneBitWidth9", 1, {1, 1, 1, 1, 1, 1, 1, 1, 0}, {0xFF, 0x7F}, {0xFF, 0x00}},
        PackingCase{"OneBitWidth3", 1, {0, 1, 1}, {0x7F}, {0x60}},
        // Two whole bytes of four different half bytes, then one pixel of a third byte.
        PackingCase{"OneBitWidth17",
                    1,
                    {0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1},
                    {0x3C, 0x96, 0xFF},
                    {0x3C, 0x96, 0x80}},
        PackingCase{"FourBitA5", 4, {10, 5}, {0xA5}, {0xA5}},
        PackingCase{"FourBitWidth5", 4, {1, 2, 3, 4, 15}, {0x12, 0x34, 0xFF}, {0x12, 0x34, 0xF0}},
        PackingCase{"FourBitWidth1", 4, {9}, {0x9C}, {0x90}},
        PackingCase{"EightBitWidth3", 8, {7, 200, 255}, {7, 200, 255}, {7, 200, 255}}),
    [](const testing::TestParamInfo<PackingCase>& info) { return std::string(info.param.name); });

struct LengthCase {
  int depth;
  int width;
  int length;
  bool fits;
};

TEST(IndexedRowsTest, RowTooShortForTheWidthChangesNothing) {
  // A row needs its bits rounded up to whole bytes, not to the four-byte multiple used in files.
  // Five pixels of 4 bits are 20 bits, so 3 bytes fit and 2 do not; nine pixels of 1 bit need 2
  // bytes.
  const LengthCase cases[] = {{4, 5, 3, true},  {4, 5, 2, false}, {1, 9, 2, true},
                              {1, 9, 1, false}, {1, 8, 1, true},  {8, 3, 3, true},
                              {8, 3, 2, false}, {8, 1, 0, false}};
  for (const LengthCase& length : cases) {
    RasterImage image;
    ASSERT_TRUE(image.Resize(length.width, 1));
    ASSERT_TRUE(image.ChangeBitDepth(length.depth));
    FillDistinctTable(image);
    // Starting from entry 1 makes both directions visible: encoding must write something other
    // than zeros, and decoding zeros must change the pixel to entry 0.
    for (int x = 0; x < length.width; ++x) image.PixelAt(x, 0) = DistinctEntry(1);
    const std::string label = std::to_string(length.depth) + " bits, width " +
                              std::to_string(length.width) + ", length " +
                              std::to_string(length.length);
    Bytes row(4, 0x00);
    // Encoding comes first because a successful decode below overwrites the pixels it reads.
    EXPECT_EQ(Encode(image, length.depth, row.data(), length.length, 0), length.fits) << label;
    EXPECT_EQ(row != Bytes(4, 0x00), length.fits) << label;
    const Bytes zeros(4, 0x00);
    EXPECT_EQ(Decode(image, length.depth, zeros.data(), length.length, 0), length.fits) << label;
    const Pixel expected = length.fits ? DistinctEntry(0) : DistinctEntry(1);
    EXPECT_EQ(Channels(image.PixelAt(0, 0)), Channels(expected)) << label;
  }
}

TEST(IndexedRowsTest, IndicesBeyondTheTableDecodeAsWhite) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(3, 1));
  ASSERT_TRUE(image.ChangeBitDepth(4));
  FillDistinctTable(image);
  const std::uint8_t row[] = {15, 16, 255};
  // The 8-bit decoder is used on purpose on an image with a 16-entry table, so a byte can name an
  // entry that does not exist. 15 is the last valid index; 16 and 255 turn white, and the call
  // still succeeds.
  ASSERT_TRUE(image.DecodeRow8(row, 3, 0));
  EXPECT_EQ(Channels(image.PixelAt(0, 0)), Channels(DistinctEntry(15)));
  EXPECT_EQ(Channels(image.PixelAt(1, 0)), Channels(Colour(255, 255, 255)));
  EXPECT_EQ(Channels(image.PixelAt(2, 0)), Channels(Colour(255, 255, 255)));
}

TEST(IndexedRowsTest, DecoderClampsARowBeyondTheImage) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(1, 2));
  ASSERT_TRUE(image.ChangeBitDepth(8));
  FillDistinctTable(image);
  const std::uint8_t row[] = {42};
  // Row 5 of a two-row image is not refused; the data lands in the last row, row 1, and row 0
  // stays white.
  ASSERT_TRUE(image.DecodeRow8(row, 1, 5));
  EXPECT_EQ(Channels(image.PixelAt(0, 1)), Channels(DistinctEntry(42)));
  EXPECT_EQ(Channels(image.PixelAt(0, 0)), Channels(Colour(255, 255, 255)));
}

TEST(IndexedRowsTest, LoadedPixelsTakeTheirEntryAlpha) {
  test::BmpFields fields;
  fields.biBitCount = 4;
  fields.biWidth = 3;
  fields.biHeight = 2;
  // Entry i has blue i and alpha 16 * i, so index 15 must load with alpha 240. The loader has to
  // take the fourth byte of an entry as alpha rather than drop it.
  for (int i = 0; i < 16; ++i) {
    test::AppendQuad(fields.afterHeader, static_cast<std::uint8_t>(i), 0, 0,
                     static_cast<std::uint8_t>(16 * i));
  }
  fields.pixels = {0x12, 0x30, 0, 0, 0xFE, 0xD0, 0, 0};  // bottom row 1 2 3, top row 15 14 13
  test::ScratchDirectory scratch;
  RasterImage image;
  ASSERT_TRUE(image.LoadFromFile(scratch.Write("alpha.bmp", test::BuildBmp(fields)).c_str()));
  const int bottom[] = {1, 2, 3};
  const int top[] = {15, 14, 13};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(Channels(image.PixelAt(x, 1)), (std::array<int, 4>{bottom[x], 0, 0, 16 * bottom[x]}));
    EXPECT_EQ(Channels(image.PixelAt(x, 0)), (std::array<int, 4>{top[x], 0, 0, 16 * top[x]}));
  }
}

// What a save and a load keep of a pixel at each depth.
Pixel KeptThroughFile(int depth, const Pixel& pixel) {
  // Five bits per channel survive, so 0xFF comes back as 0xF8. Alpha is lost at 16 and 24 bits and
  // reads as 0; at the other depths it comes back from the table or from the pixel's fourth byte.
  if (depth == 16) return Colour(pixel.red & 0xF8, pixel.green & 0xF8, pixel.blue & 0xF8);
  if (depth == 24) return Colour(pixel.red, pixel.green, pixel.blue);
  return pixel;
}

TEST(IndexedRowsTest, EveryDepthSurvivesASaveAndALoad) {
  for (const int depth : {1, 4, 8, 16, 24, 32}) {
    RasterImage image;
    // Seven pixels do not fill a multiple of four bytes at any of these depths but 32, so the row
    // fill is exercised too: at 24 bits a row is 21 bytes and 3 of fill.
    ASSERT_TRUE(image.Resize(7, 3));
    ASSERT_TRUE(image.ChangeBitDepth(depth));
    const bool indexed = depth <= 8;
    if (indexed) FillDistinctTable(image);
    for (int x = 0; x < 7; ++x) {
      for (int y = 0; y < 3; ++y) {
        // n runs from 0 to 52, so 255 - n stays in range. Indexed images get table colours only,
        // because any other colour could not come back unchanged.
        const int n = 5 * x + 11 * y;
        image.PixelAt(x, y) = indexed ? DistinctEntry(n % image.PaletteSize())
                                      : Colour(n * 7 % 256, 255 - n, n * 13 % 256, n);
      }
    }
    test::ScratchDirectory scratch;
    const std::string path = scratch.File("round.bmp");
    ASSERT_TRUE(image.SaveToFile(path.c_str())) << depth;
    RasterImage loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str())) << depth;
    // Depth and size are asserted before the pixel loop, so its coordinates are known to lie
    // inside the loaded image.
    ASSERT_EQ(loaded.BitDepth(), depth);
    ASSERT_EQ(loaded.Width(), 7);
    ASSERT_EQ(loaded.Height(), 3);
    for (int x = 0; x < 7; ++x) {
      for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(Channels(loaded.PixelAt(x, y)),
                  Channels(KeptThroughFile(depth, image.PixelAt(x, y))))
            << depth << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace bwshade
