// Saving BMP files: the exact header bytes, sizes by depth, resolution, colour tables, and a
// save that cannot be completed reporting so.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "bwshade/image.h"
#include "support/bmp_builder.h"

namespace bwshade {
namespace {

using test::AppendQuad;
using test::BmpFields;
using test::BuildBmp;
using test::Bytes;
using test::Get16;
using test::Get32;

// Each test gets a fresh fixture, so its image starts as one pixel at 24 bits. Within a test the
// image carries over from one Save or Load to the next.
class BmpSaveTest : public ::testing::Test {
 protected:
  // Uses EXPECT because an ASSERT cannot return from a function that gives back a value. Each call
  // overwrites the same out.bmp.
  Bytes Save() {
    const std::string path = scratch.File("out.bmp");
    EXPECT_TRUE(image.SaveToFile(path.c_str()));
    return test::ReadFileBytes(path);
  }

  bool Load(const Bytes& bytes) {
    return image.LoadFromFile(scratch.Write("in.bmp", bytes).c_str());
  }

  test::ScratchDirectory scratch;
  RasterImage image;
};

TEST_F(BmpSaveTest, OnePixelAt24BitsIsThisExact58ByteFile) {
  // The 99 has no place in a 24-bit file: the byte after red in the expected data is row fill and
  // must be 0.
  image.PixelAt(0, 0) = Pixel{10, 20, 30, 99};
  const Bytes expected = {
      'B',  'M',  58, 0, 0,    0,    0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40,   0,    0,  0, 1,    0,    0, 0, 1, 0, 0,  0,        // biSize, biWidth, biHeight
      1,    0,    24, 0, 0,    0,    0, 0, 4, 0, 0,  0,  // planes, bits, compression, image size
      0xC4, 0x0E, 0,  0, 0xC4, 0x0E, 0, 0,               // 3780 pixels per metre both ways
      0,    0,    0,  0, 0,    0,    0, 0,               // colours used and important
      10,   20,   30, 0,                                 // blue, green, red, row fill
  };
  EXPECT_EQ(Save(), expected);
}

TEST_F(BmpSaveTest, SizesAndOffsetsFollowTheDepth) {
  struct Case {
    int depth, width, height;
    std::uint32_t offBits, imageBytes, compression;
  };
  // offBits is 54 header bytes plus the table: 54 + 2 * 4 = 62 at 1 bit, 54 + 256 * 4 = 1078 at 8
  // bits. At 16 bits three 4-byte masks make it 66, with compression 3. Rows round up to four
  // bytes: 33 pixels at 1 bit need 8 bytes, so two rows take 16.
  const Case cases[] = {
      {1, 33, 2, 62, 16, 0}, {1, 1, 1, 62, 4, 0},    {4, 5, 1, 118, 4, 0}, {4, 9, 3, 118, 24, 0},
      {8, 1, 1, 1078, 4, 0}, {8, 5, 2, 1078, 16, 0}, {16, 3, 1, 66, 8, 3}, {24, 5, 1, 54, 16, 0},
      {24, 4, 2, 54, 24, 0}, {32, 3, 2, 54, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits, " << c.width << " x " << c.height);
    ASSERT_TRUE(image.ChangeBitDepth(c.depth));
    ASSERT_TRUE(image.Resize(c.width, c.height));
    const Bytes file = Save();
    ASSERT_EQ(file.size(), c.offBits + c.imageBytes);
    EXPECT_EQ(Get32(file, 2), c.offBits + c.imageBytes);  // bfSize
    EXPECT_EQ(Get32(file, 10), c.offBits);
    EXPECT_EQ(Get32(file, 14), 40u);
    EXPECT_EQ(Get32(file, 18), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(Get32(file, 22), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(Get16(file, 26), 1);
    EXPECT_EQ(Get16(file, 28), c.depth);
    EXPECT_EQ(Get32(file, 30), c.compression);
    EXPECT_EQ(Get32(file, 34), c.imageBytes);
    // Colours used and important stay 0 even with a table present; in a BMP header, 0 colours used
    // stands for the full table of the depth.
    EXPECT_EQ(Get32(file, 46), 0u);
    EXPECT_EQ(Get32(file, 50), 0u);
  }
}

TEST_F(BmpSaveTest, RowsGoBottomFirstWithZeroFill) {
  ASSERT_TRUE(image.Resize(1, 2));
  image.PixelAt(0, 0) = Pixel{1, 2, 3, 4};
  image.PixelAt(0, 1) = Pixel{5, 6, 7, 8};
  const Bytes file = Save();
  // y = 1 is the bottom row and so comes first. The fourth byte of each row is fill, so neither 8
  // nor 4 may appear there.
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{5, 6, 7, 0, 1, 2, 3, 0}));
}

TEST_F(BmpSaveTest, UnsetResolutionIsWrittenAs3780AndOthersAsTheyAre) {
  BmpFields fields;
  fields.biXPelsPerMeter = 0;
  // Only 0 counts as unset: -1 must come back as its own bit pattern, 0xFFFFFFFF.
  fields.biYPelsPerMeter = -1;
  ASSERT_TRUE(Load(BuildBmp(fields)));
  const Bytes file = Save();
  EXPECT_EQ(Get32(file, 38), 3780u);
  EXPECT_EQ(Get32(file, 42), 0xFFFFFFFFu);
}

TEST_F(BmpSaveTest, ColourTableCarriesEachEntrysAlpha) {
  ASSERT_TRUE(image.ChangeBitDepth(4));
  ASSERT_TRUE(image.SetPaletteEntry(3, Pixel{1, 2, 3, 4}));
  const Bytes file = Save();
  // The table starts right after the 54 header bytes with four bytes per entry, so entry 3 is at
  // 54 + 12.
  EXPECT_EQ(Bytes(file.begin() + 54 + 12, file.begin() + 54 + 16), (Bytes{1, 2, 3, 4}));
  // Entry 8 of the standard table, untouched: 192 grey with alpha 0.
  EXPECT_EQ(Bytes(file.begin() + 54 + 32, file.begin() + 54 + 36), (Bytes{192, 192, 192, 0}));
}

TEST_F(BmpSaveTest, IndexedFilesSaveBackByteForByte) {
  struct Case {
    std::uint16_t depth;
    int entries;
    Bytes pixels;
  };
  // Each row is one 4-byte group. At 1 bit 0xA0 holds the pixels 1, 0, 1; at 4 bits 0x1F 0xE0
  // holds 1, 15, 14. Unused bits and fill bytes are zero because the writer puts zeros there, and
  // the files could not match otherwise.
  const Case cases[] = {
      {1, 2, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}},
      {4, 16, {0x1F, 0xE0, 0, 0, 0x23, 0x40, 0, 0}},
      {8, 256, {0, 255, 17, 0, 128, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits");
    BmpFields fields;
    fields.biBitCount = c.depth;
    fields.biWidth = 3;
    fields.biHeight = 2;
    // The first byte counts up, so no two entries are equal and an index moved to another entry
    // would show.
    for (int i = 0; i < c.entries; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      AppendQuad(fields.afterHeader, v, static_cast<std::uint8_t>(255 - v),
                 static_cast<std::uint8_t>(v * 7), static_cast<std::uint8_t>(v ^ 0x5A));
    }
    fields.pixels = c.pixels;
    const Bytes file = BuildBmp(fields);
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Save(), file);
  }
}

TEST_F(BmpSaveTest, SaveThatCannotCompleteReportsFalse) {
  ASSERT_TRUE(image.Resize(64, 64));
  EXPECT_FALSE(image.SaveToFile(scratch.File("missing/out.bmp").c_str()));
  // A failed save must not create the missing folder or leave a file behind.
  EXPECT_FALSE(test::FileExists(scratch.File("missing/out.bmp")));
  EXPECT_FALSE(image.SaveToFile(nullptr));
  // Every write to /dev/full fails for want of space. The skip ends the test here, after the
  // checks that need no such device have run.
  if (!test::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // The headers of a small image fit the stream's buffer, so only the close can report them.
  for (int size : {1, 64, 1000}) {
    // At 24 bits these sizes make files of 58, 12342 and 3000054 bytes, so the failure can surface
    // at the close or at an earlier write.
    ASSERT_TRUE(image.Resize(size, size));
    EXPECT_FALSE(image.SaveToFile("/dev/full")) << size;
  }
}

}  // namespace
}  // namespace bwshade
