// Loading BMP files: the headers' judgement, the three states a load leaves, colour tables after
// short and long headers, the gap before the pixel array, and rows cut short.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "bwshade/image.h"
#include "support/bmp_builder.h"

namespace bwshade {
namespace {

using test::AppendQuad;
using test::BmpFields;
using test::BuildBmp;
using test::Bytes;
using test::PixelBytes;
using Quad = std::array<int, 4>;

// Checks what RasterImage holds after loading well-formed, damaged and refused BMP files. Each
// test describes a file in a BmpFields record, turns it into bytes with BuildBmp and loads it
// through the fixture, whose image lives on between loads so that the effect on earlier contents
// can be seen. A load either fills the image, resets it to one white pixel at 1 bit, or leaves it
// as it was. Colours are compared as four numbers in file order with alpha last, and white here
// has alpha 0.
constexpr Quad kWhite{255, 255, 255, 0};

// A 24-bit 2 x 2 picture with resolution 5000 x 6000 pixels per metre, each pixel its own colour.
BmpFields Prepared24Bit() {
  BmpFields fields;
  fields.biWidth = 2;
  fields.biHeight = 2;
  fields.biXPelsPerMeter = 5000;
  fields.biYPelsPerMeter = 6000;
  // Each row is 6 colour bytes and 2 fill bytes to reach a multiple of four. Rows are stored from
  // the bottom, so 1, 2, 3 belongs to pixel (0, 1).
  fields.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  return fields;
}

// An indexed picture whose table holds `entries` quads after `extraHeader` header bytes, then
// `gap` bytes of 0xEE before the pixel array.
BmpFields Indexed(std::uint16_t depth, std::uint32_t biSize, int entries, int gap, Bytes pixels) {
  BmpFields fields;
  fields.biSize = biSize;
  fields.biBitCount = depth;
  fields.biWidth = 4;
  // A biSize of 124 gives 84 filler bytes. They are not zero, so a table read too early shows up
  // as wrong colours.
  fields.afterHeader.assign(biSize > 40 ? biSize - 40 : 0, 0x77);
  for (int i = 0; i < entries; ++i) {
    // The casts wrap as FileEntry does: i = 200 gives 200, 144, 88, 44. The first byte differs for
    // every index up to 255, so a shifted table cannot go unnoticed.
    AppendQuad(fields.afterHeader, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
               static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(100 + i));
  }
  fields.afterHeader.insert(fields.afterHeader.end(), static_cast<std::size_t>(gap), 0xEE);
  fields.pixels = std::move(pixels);
  return fields;
}

// Entry i as Indexed writes it.
Quad FileEntry(int i) { return {i, 2 * i & 0xFF, 3 * i & 0xFF, (100 + i) & 0xFF}; }

// Holds one image for the whole test. Many tests first load a good file and then a bad one, so
// that a reset or an untouched image can be told from the starting state.
class BmpLoadTest : public ::testing::Test {
 protected:
  bool Load(const Bytes& bytes) {
    return image.LoadFromFile(scratch.Write("in.bmp", bytes).c_str());
  }

  // The resolution as a save writes it, which is the only public view of the stored one here.
  std::pair<std::int32_t, std::int32_t> SavedResolution() {
    // The two values sit at bytes 38 and 42 of the file, that is 14 + 24 and 14 + 28. They are
    // read as signed numbers because a test stores -7.
    const std::string path = scratch.File("resolution.bmp");
    EXPECT_TRUE(image.SaveToFile(path.c_str()));
    const Bytes saved = test::ReadFileBytes(path);
    return {static_cast<std::int32_t>(test::Get32(saved, 38)),
            static_cast<std::int32_t>(test::Get32(saved, 42))};
  }

  // Leaves the resolution out, because it depends on the kind of failure: a cut header keeps the
  // old one, a refused header brings its own.
  void ExpectReset() {
    EXPECT_EQ(image.BitDepth(), 1);
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(image.Height(), 1);
    EXPECT_EQ(PixelBytes(image.PixelAt(0, 0)), kWhite);
    EXPECT_EQ(PixelBytes(image.PaletteEntry(0)), (Quad{0, 0, 0, 0}));
    EXPECT_EQ(PixelBytes(image.PaletteEntry(1)), kWhite);
  }

  void ExpectPixels(const std::vector<Quad>& expected) {
    // Compares row 0 only. The width is asserted first so that the loop cannot index past the
    // expected list.
    ASSERT_EQ(image.Width(), static_cast<int>(expected.size()));
    for (int x = 0; x < image.Width(); ++x) {
      EXPECT_EQ(PixelBytes(image.PixelAt(x, 0)), expected[static_cast<std::size_t>(x)]) << x;
    }
  }

  test::ScratchDirectory scratch;
  RasterImage image;
};

TEST_F(BmpLoadTest, TwentyFourBitRowsLoadBottomUpWithAlphaZero) {
  // Start from pixels with alpha, so the zero alpha must come from the load.
  BmpFields opaque;
  opaque.biBitCount = 32;
  opaque.pixels = {1, 1, 1, 200};
  ASSERT_TRUE(Load(BuildBmp(opaque)));
  ASSERT_EQ(image.PixelAt(0, 0).alpha, 200);

  BmpFields fields = Prepared24Bit();
  fields.pixels[6] = fields.pixels[7] = 0xAB;  // the row fill is ignored
  ASSERT_TRUE(Load(BuildBmp(fields)));
  EXPECT_EQ(image.BitDepth(), 24);
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 2);
  // The first row in the file is the bottom one, so the bytes 1, 2, 3 appear at y = 1 and 7, 8, 9
  // at y = 0.
  EXPECT_EQ(PixelBytes(image.PixelAt(0, 1)), (Quad{1, 2, 3, 0}));
  EXPECT_EQ(PixelBytes(image.PixelAt(1, 1)), (Quad{4, 5, 6, 0}));
  EXPECT_EQ(PixelBytes(image.PixelAt(0, 0)), (Quad{7, 8, 9, 0}));
  EXPECT_EQ(PixelBytes(image.PixelAt(1, 0)), (Quad{10, 11, 12, 0}));
  EXPECT_EQ(SavedResolution(), std::make_pair(5000, 6000));
}

TEST_F(BmpLoadTest, ThirtyTwoBitAlphaLoadsAndSavesBackUnchanged) {
  BmpFields fields;
  fields.biBitCount = 32;
  fields.biWidth = 2;
  fields.biHeight = 2;
  fields.pixels = {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 10, 11, 12, 1};
  const Bytes file = BuildBmp(fields);
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(PixelBytes(image.PixelAt(1, 1)), (Quad{4, 5, 6, 128}));
  EXPECT_EQ(PixelBytes(image.PixelAt(0, 0)), (Quad{7, 8, 9, 255}));
  const std::string saved = scratch.File("saved.bmp");
  ASSERT_TRUE(image.SaveToFile(saved.c_str()));
  // Comparing whole files covers the headers a save writes as well as the alpha bytes.
  EXPECT_EQ(test::ReadFileBytes(saved), file);
}

TEST_F(BmpLoadTest, EmptyOrCutHeaderResetsAndKeepsTheResolution) {
  // The good file has 5000 x 6000 and the cut ones 1111 x 2222, so the numbers tell whose
  // resolution is in the image.
  ASSERT_TRUE(Load(BuildBmp(Prepared24Bit())));
  BmpFields other = Prepared24Bit();
  other.biXPelsPerMeter = 1111;
  other.biYPelsPerMeter = 2222;
  const Bytes whole = BuildBmp(other);
  // The empty file keeps the default signature and so fails on the header reads, not on it.
  for (int length : {0, 1, 2, 13, 14, 46, 53}) {
    EXPECT_FALSE(Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))))
        << length;
    ExpectReset();
    EXPECT_EQ(SavedResolution(), std::make_pair(5000, 6000)) << length;
  }
}

TEST_F(BmpLoadTest, MissingFileOrNullPathResetsAndKeepsTheResolution) {
  for (const std::string& missing : {scratch.File("absent.bmp"), std::string()}) {
    // Loaded anew on each turn, so the reset is seen from a 2 x 2 picture and not from an image
    // already reset.
    ASSERT_TRUE(Load(BuildBmp(Prepared24Bit())));
    EXPECT_FALSE(image.LoadFromFile(missing.c_str()));
    ExpectReset();
    EXPECT_EQ(SavedResolution(), std::make_pair(5000, 6000));
  }
  ASSERT_TRUE(Load(BuildBmp(Prepared24Bit())));
  EXPECT_FALSE(image.LoadFromFile(nullptr));
  ExpectReset();
}

TEST_F(BmpLoadTest, WrongSignatureLeavesTheImageUntouched) {
  BmpFields indexed = Indexed(8, 40, 256, 0, {7, 9, 0, 0});
  indexed.biXPelsPerMeter = 4321;
  ASSERT_TRUE(Load(BuildBmp(indexed)));
  // Entry 0 has alpha 100, so 33 marks a change made in memory, which a reload or a redraw from
  // the table would lose.
  image.PixelAt(2, 0).alpha = 33;
  BmpFields notBmp = Prepared24Bit();
  notBmp.bfType = 0x4142;  // the bytes "BA"
  EXPECT_FALSE(Load(BuildBmp(notBmp)));
  // This file is too short for its headers as well. The image still stays untouched, so the
  // signature has to be judged before the missing bytes lead to a reset.
  EXPECT_FALSE(Load(Bytes{'M', 'B', 0, 0}));
  EXPECT_EQ(image.BitDepth(), 8);
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 1);
  ExpectPixels({FileEntry(7), FileEntry(9), Quad{0, 0, 0, 33}, FileEntry(0)});
  for (int i = 0; i < 256; ++i) EXPECT_EQ(PixelBytes(image.PaletteEntry(i)), FileEntry(i)) << i;
  EXPECT_EQ(SavedResolution().first, 4321);
}

TEST_F(BmpLoadTest, RefusedHeadersResetWithTheFilesResolution) {
  struct Case {
    const char* name;
    std::function<void(BmpFields&)> spoil;
  };
  // Each case spoils one otherwise valid 2 x 2 header. 2^26 columns by 2 rows is just 2^27 pixels,
  // so that case is refused for its width, not for the limit on pixels that the next case exceeds.
  const Case cases[] = {
      {"top-down", [](BmpFields& f) { f.biHeight = -10; }},
      {"width 0", [](BmpFields& f) { f.biWidth = 0; }},
      {"width -1", [](BmpFields& f) { f.biWidth = -1; }},
      {"height 0", [](BmpFields& f) { f.biHeight = 0; }},
      {"RLE8", [](BmpFields& f) { f.biCompression = 1; }},
      {"RLE4", [](BmpFields& f) { f.biCompression = 2; }},
      {"compression 4", [](BmpFields& f) { f.biCompression = 4; }},
      {"bit fields at 24", [](BmpFields& f) { f.biCompression = 3; }},
      {"bit fields at 32",
       [](BmpFields& f) {
         // Compression 3 is refused here and at 24 bits, but accepted at 16 bits in the next test.
         f.biCompression = 3;
         f.biBitCount = 32;
       }},
      {"0 bits", [](BmpFields& f) { f.biBitCount = 0; }},
      {"2 bits", [](BmpFields& f) { f.biBitCount = 2; }},
      {"15 bits", [](BmpFields& f) { f.biBitCount = 15; }},
      {"2^26 columns", [](BmpFields& f) { f.biWidth = 1 << 26; }},
      {"over 2^28 pixels", [](BmpFields& f) { f.biHeight = (1 << 28) + 1; }},
      {"2^31 pixels",
       [](BmpFields& f) {
         // 2^16 * 2^15 = 2^31, one more than a signed 32-bit integer holds, so a product taken in
         // that type would not be seen as too large.
         f.biWidth = 1 << 16;
         f.biHeight = 1 << 15;
       }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(BuildBmp(Prepared24Bit())));
    BmpFields fields = Prepared24Bit();
    // Unlike a cut header, a complete but refused one passes on its resolution, even a negative
    // value. Spoiling comes afterwards and leaves these two fields alone.
    fields.biXPelsPerMeter = 1111;
    fields.biYPelsPerMeter = -7;
    c.spoil(fields);
    EXPECT_FALSE(Load(BuildBmp(fields))) << c.name;
    ExpectReset();
    EXPECT_EQ(SavedResolution(), std::make_pair(1111, -7)) << c.name;
  }
}

TEST_F(BmpLoadTest, BitFieldsAreAcceptedAt16Bits) {
  BmpFields fields;
  fields.biBitCount = 16;
  fields.biCompression = 3;
  // The three masks add 12 bytes between the info header and the pixels. The test checks
  // acceptance, depth and width, not the colours the masks yield.
  test::Append32(fields.afterHeader, 0xF800);
  test::Append32(fields.afterHeader, 0x07E0);
  test::Append32(fields.afterHeader, 0x001F);
  fields.pixels = {0, 0, 0, 0};
  EXPECT_TRUE(Load(BuildBmp(fields)));
  EXPECT_EQ(image.BitDepth(), 16);
  EXPECT_EQ(image.Width(), 1);
}

TEST_F(BmpLoadTest, ShortTableFillsTheRestWithWhiteAndReadsRowsAtTheOffset) {
  // bfOffBits 118: sixteen entries, nothing skipped.
  ASSERT_TRUE(Load(BuildBmp(Indexed(8, 40, 16, 0, {0, 5, 15, 16}))));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PixelBytes(image.PaletteEntry(i)), FileEntry(i)) << i;
  for (int i = 16; i < 256; ++i) EXPECT_EQ(PixelBytes(image.PaletteEntry(i)), kWhite) << i;
  // Index 16 is the first without an entry in the file, so it shows the white fill.
  ExpectPixels({FileEntry(0), FileEntry(5), FileEntry(15), kWhite});
}

TEST_F(BmpLoadTest, OffsetWithoutRoomForATableReadsNoEntry) {
  // 57 leaves 3 bytes after the 54 header bytes, less than one entry. 0 and 50 lie before the end
  // of the headers, so the room for the table must not be worked out as a huge or negative number
  // of entries.
  for (std::int64_t offBits : {0, 50, 57}) {
    BmpFields fields = Indexed(8, 40, 0, 0, {1, 2, 3, 4});
    fields.bfOffBits = offBits;
    EXPECT_TRUE(Load(BuildBmp(fields))) << offBits;
    for (int i = 0; i < 256; ++i) EXPECT_EQ(PixelBytes(image.PaletteEntry(i)), kWhite) << i;
  }
}

TEST_F(BmpLoadTest, GapAfterAFullTableIsSkipped) {
  // bfOffBits 128 at 4 bits: sixteen entries, then ten bytes skipped.
  const BmpFields fields = Indexed(4, 40, 16, 10, {0x12, 0x3F, 0, 0});
  // 54 header bytes, 64 of table, 10 of gap and 4 of pixels make 132.
  ASSERT_EQ(BuildBmp(fields).size(), 132u);
  ASSERT_TRUE(Load(BuildBmp(fields)));
  // The high half of a byte is the left pixel: 0x12 gives entries 1 and 2, 0x3F gives 3 and 15.
  ExpectPixels({FileEntry(1), FileEntry(2), FileEntry(3), FileEntry(15)});
}

TEST_F(BmpLoadTest, LongInfoHeaderAt24BitsIsSkippedAsGap) {
  BmpFields fields;
  fields.biSize = 124;
  fields.afterHeader.assign(84, 0x77);
  fields.pixels = {10, 20, 30, 0};
  ASSERT_EQ(BuildBmp(fields).size(), 142u);
  // At 24 bits there is no table to find, so the 84 extra header bytes are passed over on the way
  // to the pixels at 138.
  ASSERT_TRUE(Load(BuildBmp(fields)));
  EXPECT_EQ(PixelBytes(image.PixelAt(0, 0)), (Quad{10, 20, 30, 0}));
}

TEST_F(BmpLoadTest, ColourTableFollowsALongInfoHeader) {
  struct Case {
    std::uint16_t depth;
    std::uint32_t biSize;
    int entries;
    int gap;
    Bytes pixels;
    std::vector<Quad> expected;
  };
  // The table begins at 14 + biSize, so at 138 or 122 here. In the first case index 3 has no entry
  // and turns white. At 1 bit, 0x90 is 1001 0000 and, read from the highest bit, gives 1, 0, 0, 1.
  const Case cases[] = {
      {8, 124, 3, 0, {0, 1, 2, 3}, {FileEntry(0), FileEntry(1), FileEntry(2), kWhite}},
      {8,
       108,
       256,
       8,
       {255, 0, 7, 128},
       {FileEntry(255), FileEntry(0), FileEntry(7), FileEntry(128)}},
      {4,
       124,
       16,
       0,
       {0xF0, 0x9A, 0, 0},
       {FileEntry(15), FileEntry(0), FileEntry(9), FileEntry(10)}},
      {1, 124, 2, 4, {0x90, 0, 0, 0}, {FileEntry(1), FileEntry(0), FileEntry(0), FileEntry(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits, biSize " << c.biSize);
    ASSERT_TRUE(Load(BuildBmp(Indexed(c.depth, c.biSize, c.entries, c.gap, c.pixels))));
    EXPECT_EQ(image.BitDepth(), c.depth);
    for (int i = 0; i < c.entries; ++i) EXPECT_EQ(PixelBytes(image.PaletteEntry(i)), FileEntry(i));
    ExpectPixels(c.expected);
  }
}

TEST_F(BmpLoadTest, HeaderLongerThanTheFileStopsQuietly) {
  BmpFields fields;
  // The header claims to run far beyond the end of the file. That counts as missing data, not as a
  // refusal: the load succeeds, and the eight bytes that follow must not turn up as colours.
  fields.biSize = 0xFFFFFFF0u;
  fields.biBitCount = 8;
  fields.biWidth = 4;
  fields.afterHeader = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(Load(BuildBmp(fields)));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(PixelBytes(image.PaletteEntry(i)), kWhite) << i;
  ExpectPixels({kWhite, kWhite, kWhite, kWhite});
}

TEST_F(BmpLoadTest, TableCutShortKeepsTheStandardColoursOfEntriesNotRead) {
  BmpFields fields = Indexed(8, 40, 2, 0, {});
  fields.afterHeader.insert(fields.afterHeader.end(), {9, 9});  // half of entry 2
  // The offset promises 256 entries, but the file ends after two and a half.
  fields.bfOffBits = 54 + 1024;
  EXPECT_TRUE(Load(BuildBmp(fields)));
  // A fresh image brought to 8 bits supplies the standard colours. Entries the offset promises but
  // the file lacks keep these, while entries the offset leaves no room for become white.
  RasterImage standard;
  ASSERT_TRUE(standard.ChangeBitDepth(8));
  EXPECT_EQ(PixelBytes(image.PaletteEntry(0)), FileEntry(0));
  EXPECT_EQ(PixelBytes(image.PaletteEntry(1)), FileEntry(1));
  // Starts at 2 because the half-read entry must not be applied in part.
  for (int i = 2; i < 256; ++i) {
    EXPECT_EQ(PixelBytes(image.PaletteEntry(i)), PixelBytes(standard.PaletteEntry(i))) << i;
  }
}

TEST_F(BmpLoadTest, PixelArrayCutShortKeepsTheRowsReadAndWhiteAbove) {
  BmpFields fields;
  fields.biWidth = 2;
  fields.biHeight = 3;
  fields.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10};  // one row and a half
  ASSERT_TRUE(Load(BuildBmp(fields)));
  EXPECT_EQ(image.Height(), 3);
  EXPECT_EQ(PixelBytes(image.PixelAt(0, 2)), (Quad{1, 2, 3, 0}));
  EXPECT_EQ(PixelBytes(image.PixelAt(1, 2)), (Quad{4, 5, 6, 0}));
  // The second row has all three bytes of its first pixel, yet (0, 1) stays white: a row that is
  // cut short is dropped whole.
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelBytes(image.PixelAt(x, y)), kWhite) << x << y;
  }
}

TEST(BmpHeaderTest, RecordsStartWithTheirDefaults) {
  const FileHeader file;
  // 19778 is 0x4D42, which stored low byte first gives the characters "BM".
  EXPECT_EQ(file.bfType, 19778);
  EXPECT_EQ(file.bfReserved1, 0);
  EXPECT_EQ(file.bfReserved2, 0);
  const InfoHeader info;
  EXPECT_EQ(info.biPlanes, 1);
  EXPECT_EQ(info.biCompression, 0u);
  // 3780 pixels per metre is about 96 per inch.
  EXPECT_EQ(info.biXPelsPerMeter, 3780);
  EXPECT_EQ(info.biYPelsPerMeter, 3780);
  EXPECT_EQ(info.biClrUsed, 0u);
  EXPECT_EQ(info.biClrImportant, 0u);
}

TEST(BmpHeaderTest, ReadCheckedFailsOnShortReadsAndOnceTheEndWasMet) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("abc", file);
  std::rewind(file);
  char buffer[4] = {0, 0, 0, 0};
  EXPECT_TRUE(ReadChecked(buffer, 2, 1, file));
  EXPECT_EQ(std::string(buffer, 2), "ab");
  // The failed read uses up the "c" and sets the end-of-file mark, so the mark is cleared and the
  // file rewound before the next part.
  EXPECT_FALSE(ReadChecked(buffer, 2, 1, file));  // one byte left: a short read
  std::clearerr(file);
  std::rewind(file);
  // Reading exactly the three bytes present does not set the end-of-file mark, which is why the
  // read of nothing that follows still succeeds.
  EXPECT_TRUE(ReadChecked(buffer, 1, 3, file));
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_TRUE(ReadChecked(buffer, 1, 0, file));  // nothing wanted, nothing missing
  // Asking for one byte more is what sets the mark, and from then on even an empty read is
  // refused.
  EXPECT_FALSE(ReadChecked(buffer, 1, 1, file));
  EXPECT_FALSE(ReadChecked(buffer, 1, 0, file));  // the end was met: not even nothing is read
  std::fclose(file);
}

}  // namespace
}  // namespace bwshade
