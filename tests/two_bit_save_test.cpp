// The 2-bit form, from a 4-bit image of entries 0 to 3 and from the row writer: its bytes, what
// the loads read back, and the refusals that touch no file. Neither installed decoder reads 2-bit
// files (Pillow 9 and ImageMagick 6 refuse the depth), so the library's own load reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bwshade/bmp_rows.h"
#include "bwshade/image.h"
#include "support/image_fixtures.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::Bytes;
using test::Grey;

std::uint32_t Field(const Bytes& bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | bytes[offset + static_cast<std::size_t>(i)];
  return value;
}

// A 4-bit image of the four greys, entries 4 to 15 white, dithered from a gradient: its pixels
// are entries 0 to 3 only.
RasterImage FourGreyPicture(int width, int height) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(width, height));
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      image.PixelAt(x, y) = Pixel{static_cast<std::uint8_t>(255 * x / width),
                                  static_cast<std::uint8_t>(255 * y / height), 90, 0};
    }
  }
  EXPECT_TRUE(image.ChangeBitDepth(4));
  for (int i = 0; i < 16; ++i) image.SetPaletteEntry(i, Grey(85 * std::min(i, 3)));
  EXPECT_TRUE(Dither(image, DitherMethod::kFloydSteinberg));
  return image;
}

BmpSaveOptions TwoBit() {
  BmpSaveOptions options;
  options.twoBit = true;
  return options;
}

TEST(TwoBitTest, SaveWritesTwoBitsAndTheLoadReadsThemBack) {
  for (const bool topDown : {false, true}) {
    const RasterImage image = FourGreyPicture(13, 7);
    RasterImage copy = image;
    BmpSaveOptions options = TwoBit();
    options.topDown = topDown;
    Bytes bytes;
    ASSERT_TRUE(copy.SaveToMemory(bytes, options));
    // Four table entries; rows of 13 two-bit pixels take 4 bytes.
    EXPECT_EQ(Field(bytes, 28, 2), 2u);
    EXPECT_EQ(Field(bytes, 10, 4), 14u + 40u + 16u);
    EXPECT_EQ(bytes.size(), 14u + 40u + 16u + 7u * 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[54 + 4 * static_cast<std::size_t>(i)], 85 * i);
    RasterImage loaded;
    LoadReport report;
    ASSERT_TRUE(
        loaded.LoadFromMemory(bytes.data(), bytes.size(), report, BmpDialect::kCommonVariants));
    ASSERT_EQ(loaded.BitDepth(), 4);
    EXPECT_EQ(test::AllPixels(loaded), test::AllPixels(image)) << topDown;
  }
}

TEST(TwoBitTest, RowWriterWritesTheSavesBytes) {
  RasterImage image = FourGreyPicture(21, 5);
  Bytes saved;
  ASSERT_TRUE(image.SaveToMemory(saved, TwoBit()));
  Pixel table[4];
  for (int i = 0; i < 4; ++i) table[i] = image.PaletteEntry(i);
  Bytes written;
  BmpRowWriter writer(written, image.Width(), image.Height(), 2, table, BmpSaveOptions{});
  for (int y = image.Height() - 1; y >= 0; --y) {
    std::vector<Pixel> row;
    for (int x = 0; x < image.Width(); ++x) row.push_back(image.PixelValue(x, y));
    ASSERT_TRUE(writer.WriteRows(row.data(), 1));
  }
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(written, saved);
}

// Refused before the file is opened: another depth, or a pixel of entry 4 or above.
TEST(TwoBitTest, SaveRefusesOtherImagesAndLeavesTheFile) {
  const test::ScratchDirectory scratch;
  const std::string path = scratch.Write("kept.bmp", Bytes{1, 2, 3});
  RasterImage eightBit = FourGreyPicture(6, 4);
  ASSERT_TRUE(eightBit.ChangeBitDepth(8));
  RasterImage entryFour = FourGreyPicture(6, 4);
  entryFour.SetPaletteEntry(4, Grey(30));
  entryFour.PixelAt(2, 1) = Grey(30);
  for (RasterImage* image : {&eightBit, &entryFour}) {
    EXPECT_FALSE(image->SaveToFile(path.c_str(), TwoBit()));
    EXPECT_EQ(test::ReadFileBytes(path), (Bytes{1, 2, 3}));
    Bytes bytes{9};
    EXPECT_FALSE(image->SaveToMemory(bytes, TwoBit()));
    EXPECT_TRUE(bytes.empty());
  }
}

}  // namespace
}  // namespace bwshade
