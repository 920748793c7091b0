// The save forms over every depth: the headers state the form, and the module's variant
// reading, Pillow and ImageMagick all read the saved picture back (RLE4 too: Pillow 9.4 reads
// absolute runs of odd length one pixel short, and the encoder writes none). Forms that no reader
// expects are refused before a file is touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/decoded_pixels.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::Bytes;

constexpr int kWidth = 13;  // odd: RLE4 absolute runs of odd length, row fill at every depth
constexpr int kHeight = 6;

struct SaveForm {
  int depth;
  BmpSaveOptions options;
};

// The option alone does not make a coded file: at depths other than 4 and 8 it changes nothing, so
// the expectations ask for both.
bool RunLengthCoded(const SaveForm& form) {
  return form.options.runLength && (form.depth == 4 || form.depth == 8);
}

// Googletest wants parameter names that are unique in a suite and made of letters, digits and
// underscores. The depth and all five options go in, so no two forms share a name: 8 bits with a
// V5 header and RLE is depth8_v5_rle.
std::string FormName(const testing::TestParamInfo<SaveForm>& info) {
  const SaveForm& form = info.param;
  std::string name = "depth" + std::to_string(form.depth);
  if (form.options.v5Header) name += "_v5";
  if (form.options.runLength) name += "_rle";
  if (form.options.topDown) name += "_topdown";
  if (form.options.rgb555) name += "_555";
  if (form.options.opaque) name += "_opaque";
  return name;
}

// Every depth with and without the 124-byte header and top-down rows; RLE at 4 and 8 bits (not
// top-down), 5-5-5 at 16, opaque pixels at 32.
std::vector<SaveForm> AllForms() {
  std::vector<SaveForm> forms;
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    // The five low bits of variant are the five options, so 0 to 31 is every combination; the
    // checks below drop those that do not fit the depth. That leaves 4 forms each at 1 and 24
    // bits, 6 each at 4 and 8, and 8 each at 16 and 32: 36 in all.
    for (int variant = 0; variant < 32; ++variant) {
      SaveForm form{depth, {}};
      form.options.v5Header = (variant & 1) != 0;
      form.options.topDown = (variant & 2) != 0;
      form.options.runLength = (variant & 4) != 0;
      form.options.rgb555 = (variant & 8) != 0;
      form.options.opaque = (variant & 16) != 0;
      if (form.options.runLength && (!RunLengthCoded(form) || form.options.topDown)) continue;
      if (form.options.rgb555 && depth != 16) continue;
      if (form.options.opaque && depth != 32) continue;
      forms.push_back(form);
    }
  }
  return forms;
}

// Indices that give the coders a long run, alternation, runs of 3 and scattered values.
int IndexAt(int x, int y, int entries) {
  // Every index is taken modulo the table size, so the same rows serve tables of 2, 16 and 256
  // entries. With 2 entries the patterns shrink: row 1 alternates 1 and 0 in place of 1 and 2.
  switch (y) {
    case 0:
      return 3 % entries;
    case 1:
      return (1 + x % 2) % entries;
    case 2:
      return (x * 7 + 3) % entries;
    case 3:
      return x < 6 ? 5 % entries : x % entries;
    case 4:
      return (x * x + 1) % entries;
    default:
      // Runs of 3 and a last pixel on its own: 0 0 0 1 1 1 2 2 2 3 3 3 4 with 16 entries or more.
      return x / 3 % entries;
  }
}

RasterImage Picture(int depth) {
  RasterImage image;
  EXPECT_TRUE(image.ChangeBitDepth(depth));
  EXPECT_TRUE(image.Resize(kWidth, kHeight));
  const int entries = image.PaletteSize();
  // Red is the index itself, so no two entries share a colour and a pixel read back with the wrong
  // index cannot pass.
  for (int i = 0; i < entries; ++i) {
    image.SetPaletteEntry(
        i, Pixel{static_cast<std::uint8_t>(i * 37 % 256), static_cast<std::uint8_t>(255 - i),
                 static_cast<std::uint8_t>(i), 0});
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Pixels at indexed depths copy a table entry, so the table has to be filled first. Without
      // a table the channels are computed, wrapping at 256 where they overflow; alpha runs from 40
      // to 117, so neither a lost alpha (0) nor an opaque one (255) can be mistaken for it.
      image.PixelAt(x, y) = entries > 0 ? image.PaletteEntry(IndexAt(x, y, entries))
                                        : Pixel{static_cast<std::uint8_t>(x * 19 + y * 7),
                                                static_cast<std::uint8_t>(x * y * 5),
                                                static_cast<std::uint8_t>(255 - x * 11),
                                                static_cast<std::uint8_t>(40 + x + y * 13)};
    }
  }
  return image;
}

// The pixel the file holds for one the picture holds: 16-bit words keep the top five bits of each
// channel, and only 32-bit rows keep alpha (255 when they are written opaque).
Pixel Stored(const Pixel& pixel, const SaveForm& form) {
  const int depth = form.depth;
  if (depth == 16) {
    // 0x9B comes back as 0x98: the low three bits are 0, not filled from the high ones. Green is
    // held to five bits in both 16-bit forms, although the default form's mask 0x07E0 has room for
    // six.
    return Pixel{static_cast<std::uint8_t>(pixel.blue & 0xF8),
                 static_cast<std::uint8_t>(pixel.green & 0xF8),
                 static_cast<std::uint8_t>(pixel.red & 0xF8), 0};
  }
  // At 1, 4 and 8 bits the pixel passes unchanged, since Picture() gives the table entries an
  // alpha of 0.
  Pixel stored = pixel;
  if (depth == 24) stored.alpha = 0;
  if (form.options.opaque) stored.alpha = 255;
  return stored;
}

class SaveFormsTest : public testing::TestWithParam<SaveForm> {
 protected:
  const SaveForm& Form() const { return GetParam(); }
  Bytes Saved() {
    Bytes bytes;
    EXPECT_TRUE(picture.SaveToMemory(bytes, Form().options));
    return bytes;
  }
  RasterImage picture = Picture(GetParam().depth);
};

TEST_P(SaveFormsTest, HeadersStateTheForm) {
  const Bytes bytes = Saved();
  // 14 bytes of file header and 40 of the shorter info header, which hold every field read before
  // the V5 part.
  ASSERT_GE(bytes.size(), 54u);
  const bool v5 = Form().options.v5Header;
  const int depth = Form().depth;
  // 0 is plain rows, 1 RLE8, 2 RLE4 and 3 rows with channel masks. 5-5-5 is what plain 16-bit rows
  // mean, so it needs no masks, and 32 bits state them only in the V5 header; with a 40-byte
  // header those rows are plain.
  std::uint32_t compression = 0;
  if (RunLengthCoded(Form())) compression = depth == 8 ? 1 : 2;
  if ((depth == 16 && !Form().options.rgb555) || (depth == 32 && v5)) compression = 3;
  const std::uint32_t headerBytes = v5 ? 124 : 40;
  // Four bytes an entry and 2 to the power of depth entries: 8, 64 and 1024 bytes at 1, 4 and 8
  // bits.
  std::uint32_t tableBytes = depth <= 8 ? 4u << depth : 0;
  // Three 4-byte masks follow a 40-byte header, while the V5 header has fields for them. So 5-6-5
  // pixels start at 14 + 40 + 12 = 66, or at 14 + 124 = 138 with V5.
  if (compression == 3 && !v5) tableBytes = 12;

  EXPECT_EQ(test::Get32(bytes, 2), bytes.size());
  EXPECT_EQ(test::Get32(bytes, 10), 14 + headerBytes + tableBytes);
  EXPECT_EQ(test::Get32(bytes, 14), headerBytes);
  // Top-down rows are stated by a negative height, so the unsigned field is read as signed:
  // 0xFFFFFFFA is -6.
  EXPECT_EQ(static_cast<std::int32_t>(test::Get32(bytes, 22)),
            Form().options.topDown ? -kHeight : kHeight);
  EXPECT_EQ(test::Get32(bytes, 30), compression);
  EXPECT_EQ(test::Get32(bytes, 34), bytes.size() - test::Get32(bytes, 10));
  if (RunLengthCoded(Form())) {
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    EXPECT_EQ(bytes[bytes.size() - 1], 1) << "ends with the end of bitmap";
  }
  if (v5) {
    // A V5 header has the mask fields at every depth; they are 0 where the rows are not read
    // through masks, 5-5-5 included. The alpha mask is there at 32 bits for opaque pixels too.
    const bool masks32 = depth == 32;
    const bool masks16 = compression == 3 && depth == 16;
    EXPECT_EQ(test::Get32(bytes, 54), masks32 ? 0x00FF0000u : masks16 ? 0xF800u : 0u);
    EXPECT_EQ(test::Get32(bytes, 58), masks32 ? 0x0000FF00u : masks16 ? 0x07E0u : 0u);
    EXPECT_EQ(test::Get32(bytes, 62), masks32 ? 0x000000FFu : masks16 ? 0x001Fu : 0u);
    EXPECT_EQ(test::Get32(bytes, 66), masks32 ? 0xFF000000u : 0u);
    EXPECT_EQ(test::Get32(bytes, 70), 0x73524742u) << "sRGB";
  }
}

TEST_P(SaveFormsTest, VariantReadingGivesTheSavedPicture) {
  const Bytes bytes = Saved();
  RasterImage loaded;
  LoadReport report;
  ASSERT_TRUE(
      loaded.LoadFromMemory(bytes.data(), bytes.size(), report, BmpDialect::kCommonVariants))
      << DescribeLoad(report);
  ASSERT_EQ(loaded.Width(), kWidth);
  ASSERT_EQ(loaded.Height(), kHeight);
  EXPECT_EQ(loaded.BitDepth(), Form().depth);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      EXPECT_EQ(test::PixelBytes(loaded.PixelAt(x, y)),
                test::PixelBytes(Stored(picture.PixelAt(x, y), Form())))
          << "x " << x << " y " << y;
    }
  }
}

// The picture's rows in the order the form's file holds them.
std::vector<Pixel> FileOrderRows(const RasterImage& image, bool topDown) {
  std::vector<Pixel> rows;
  for (int row = 0; row < image.Height(); ++row) {
    // For the 6 rows here, bottom-up order starts at y = 5. The pixels stay as the picture has
    // them; reducing them to the depth is left to the writer.
    const int y = topDown ? row : image.Height() - 1 - row;
    for (int x = 0; x < image.Width(); ++x) rows.push_back(image.PixelAt(x, y));
  }
  return rows;
}

std::vector<Pixel> TableOf(const RasterImage& image) {
  std::vector<Pixel> table;
  for (int i = 0; i < image.PaletteSize(); ++i) table.push_back(image.PaletteEntry(i));
  return table;
}

class RowWriterFormsTest : public SaveFormsTest {
 protected:
  void SetUp() override { picture.SetResolutionDpi(300, 150); }
  // Gives the picture's rows in file order, two and then the rest.
  bool WriteAll(BmpRowWriter& writer) const {
    // The writer never sees the picture, so it has to be told the resolution that Saved() takes
    // from there.
    writer.SetResolution(picture.HorizontalResolution(), picture.VerticalResolution());
    const std::vector<Pixel> rows = FileOrderRows(picture, Form().options.topDown);
    // Two calls make the writer carry on from file row 2, at pixel 26 of the array; the chain
    // stops at the first call that fails.
    return writer.WriteRows(rows.data(), 2) &&
           writer.WriteRows(rows.data() + 2 * kWidth, kHeight - 2) && writer.Finish();
  }
  const Pixel* Table() const { return table.empty() ? nullptr : table.data(); }
  // Base class members are built first, so picture is complete when its table is copied.
  std::vector<Pixel> table = TableOf(picture);
};

TEST_P(RowWriterFormsTest, WritesTheSaveBytesToMemoryAStreamAndAPath) {
  const Bytes saved = Saved();
  Bytes memory = {7};
  {
    BmpRowWriter writer(memory, kWidth, kHeight, Form().depth, Table(), Form().options);
    EXPECT_TRUE(WriteAll(writer));
    EXPECT_TRUE(writer.Finish()) << "again, changing nothing";
    // Rows after Finish() are refused; the comparison below shows that neither extra call altered
    // the bytes.
    EXPECT_FALSE(writer.WriteRowsAt(0, FileOrderRows(picture, false).data(), 1));
  }
  EXPECT_EQ(memory, saved);

  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  // Moves the stream to offset 2: the writer has to start at the current position and not at the
  // beginning.
  ASSERT_GE(std::fputs("xy", stream), 0);
  {
    BmpRowWriter writer(stream, kWidth, kHeight, Form().depth, Table(), Form().options);
    EXPECT_TRUE(WriteAll(writer));
  }
  EXPECT_EQ(std::ftell(stream), static_cast<long>(2 + saved.size())) << "left at the end";
  std::rewind(stream);
  // Room for one byte more than expected, so that a byte written too many is read and breaks the
  // comparison.
  Bytes streamed(2 + saved.size() + 1);
  streamed.resize(std::fread(streamed.data(), 1, streamed.size(), stream));
  std::fclose(stream);
  EXPECT_EQ(Bytes(streamed.begin() + 2, streamed.end()), saved);

  const test::ScratchDirectory scratch;
  const std::string path = scratch.Write("replaced.bmp", {1, 2, 3});
  {
    BmpRowWriter writer(path.c_str(), kWidth, kHeight, Form().depth, Table(), Form().options);
    EXPECT_TRUE(WriteAll(writer));
  }
  EXPECT_EQ(test::ReadFileBytes(path), saved);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing left beside it";
}

// Rows given from the top row down land where the form's file holds them: a top-down source
// written bottom-up without holding it. Coded rows have no offsets: there only the next row
// can be given.
TEST_P(RowWriterFormsTest, PlacesRowsGivenTopRowFirst) {
  Bytes bytes;
  BmpRowWriter writer(bytes, kWidth, kHeight, Form().depth, Table(), Form().options);
  writer.SetResolution(picture.HorizontalResolution(), picture.VerticalResolution());
  const std::vector<Pixel> topFirst = FileOrderRows(picture, true);
  if (RunLengthCoded(Form())) {
    // File row 0 is next, so the last row is refused. The refusal must not spoil the writer, which
    // then takes rows 0 to 5 in order.
    EXPECT_FALSE(writer.WriteRowsAt(kHeight - 1, topFirst.data(), 1)) << "only the next row";
    const std::vector<Pixel> inOrder = FileOrderRows(picture, false);
    for (int row = 0; row < kHeight; ++row) {
      EXPECT_TRUE(writer.WriteRowsAt(row, inOrder.data() + row * kWidth, 1)) << row;
    }
  } else {
    for (int y = 0; y < kHeight; ++y) {
      const int fileRow = Form().options.topDown ? y : kHeight - 1 - y;
      EXPECT_TRUE(writer.WriteRowsAt(fileRow, topFirst.data() + y * kWidth, 1)) << y;
    }
  }
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(bytes, Saved());
}

INSTANTIATE_TEST_SUITE_P(DepthsAndForms, RowWriterFormsTest, testing::ValuesIn(AllForms()),
                         FormName);

#ifdef BWSHADE_PILLOW_PYTHON

TEST_P(SaveFormsTest, PillowAndImageMagickReadTheSavedPicture) {
  const test::ScratchDirectory scratch;
  const std::string path = scratch.Write("form.bmp", Saved());
  // 16-bit words are compared on the five bits each channel keeps; alpha where the file says it
  // is alpha.
  const int shift = Form().depth == 16 ? 3 : 0;
  const bool alpha = Form().depth == 32 && Form().options.v5Header;
  for (const char* decoder : {"pillow", "magick"}) {
    const test::DecodedPicture decoded = test::DecodeWith(decoder, path);
    ASSERT_TRUE(decoded.Decoded()) << decoded.refusal;
    ASSERT_EQ(decoded.width, kWidth) << decoder;
    ASSERT_EQ(decoded.height, kHeight) << decoder;
    const Bytes& rgba = decoded.rgba;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Pixel p = picture.PixelAt(x, y);
        // Four bytes a pixel in the order red, green, blue, alpha, rows from the top: (1, 2)
        // starts at 4 * (2 * 13 + 1) = 108.
        const std::uint8_t* got = &rgba[4 * static_cast<std::size_t>(y * kWidth + x)];
        EXPECT_EQ(got[0] >> shift, p.red >> shift) << decoder << " x " << x << " y " << y;
        EXPECT_EQ(got[1] >> shift, p.green >> shift) << decoder << " x " << x << " y " << y;
        EXPECT_EQ(got[2] >> shift, p.blue >> shift) << decoder << " x " << x << " y " << y;
        if (alpha) {
          EXPECT_EQ(got[3], Stored(p, Form()).alpha) << decoder << " x " << x << " y " << y;
        }
      }
    }
  }
}

// RLE4 pictures of many widths, odd and even, with rows of scattered indices (absolute runs of
// every length, a row's last one included), as Pillow reads them: pixel for pixel the picture.
TEST(SaveFormsPillowTest, PillowReadsRle4OfEveryWidth) {
  const test::ScratchDirectory scratch;
  BmpSaveOptions options;
  options.runLength = true;
  for (const int width : {3, 5, 7, 9, 11, 14, 31, 253, 255, 258}) {
    SCOPED_TRACE(width);
    RasterImage image;
    ASSERT_TRUE(image.ChangeBitDepth(4));
    ASSERT_TRUE(image.Resize(width, 4));
    for (int i = 0; i < 16; ++i) {
      // Red and blue each differ in all 16 entries, so the two channels compared below are enough
      // to tell a wrong index.
      image.SetPaletteEntry(i, Pixel{static_cast<std::uint8_t>(i * 16), 0,
                                     static_cast<std::uint8_t>(255 - i * 16), 0});
    }
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool shortRun = y == 3 && x % 13 < 5;  // runs too short to end an absolute run
        image.PixelAt(x, y) = image.PaletteEntry(shortRun ? 9 : (x * 7 + y * 5 + x * x) % 16);
      }
    }
    Bytes bytes;
    ASSERT_TRUE(image.SaveToMemory(bytes, options));
    const test::DecodedPicture decoded =
        test::DecodeWith("pillow", scratch.Write(std::to_string(width) + ".bmp", bytes));
    ASSERT_TRUE(decoded.Decoded()) << decoded.refusal;
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, 4);
    int wrong = 0;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* got = &decoded.rgba[4 * static_cast<std::size_t>(y * width + x)];
        const Pixel p = image.PixelAt(x, y);
        wrong += got[0] != p.red || got[2] != p.blue ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels Pillow reads otherwise";
  }
}

#endif

INSTANTIATE_TEST_SUITE_P(DepthsAndForms, SaveFormsTest, testing::ValuesIn(AllForms()), FormName);

TEST(SaveFormsRefusalTest, RunLengthTopDownIsRefusedBeforeTheFileIsTouched) {
  const test::ScratchDirectory scratch;
  const Bytes existing = {1, 2, 3};
  for (int depth : {4, 8}) {
    RasterImage image = Picture(depth);
    BmpSaveOptions options;
    options.runLength = true;
    options.topDown = true;
    // Not empty at first, so the check below shows that a refused save clears the vector, while a
    // refused save to a path leaves the file.
    Bytes bytes = {9};
    EXPECT_FALSE(image.SaveToMemory(bytes, options));
    EXPECT_TRUE(bytes.empty());
    const std::string path = scratch.Write("kept.bmp", existing);
    EXPECT_FALSE(image.SaveToFile(path.c_str(), options));
    EXPECT_EQ(test::ReadFileBytes(path), existing) << depth;
  }
}

// Where runLength has no effect, topDown with it is simply top-down.
TEST(SaveFormsRefusalTest, RunLengthTopDownAtOtherDepthsIsTopDown) {
  RasterImage image = Picture(24);
  BmpSaveOptions options;
  options.topDown = true;
  Bytes topDown;
  ASSERT_TRUE(image.SaveToMemory(topDown, options));
  options.runLength = true;
  Bytes both;
  ASSERT_TRUE(image.SaveToMemory(both, options));
  EXPECT_EQ(both, topDown);
}

}  // namespace
}  // namespace bwshade

namespace bwshade {
namespace {

std::size_t EntriesIn(const test::ScratchDirectory& scratch) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(scratch.Path()),
                                                std::filesystem::directory_iterator()));
}

// A writer to a path that does not finish, or cannot, leaves the old file and nothing else.
TEST(RowWriterFailureTest, AnUnfinishedPictureLeavesThePathAsItWas) {
  const test::ScratchDirectory scratch;
  const Bytes existing = {1, 2, 3};
  const std::string path = scratch.Write("kept.bmp", existing);
  const std::vector<Pixel> row(4, Pixel{9, 9, 9, 0});
  {
    // Never finished: the destructor has to drop the row it took, so the block ends before the
    // file is checked.
    BmpRowWriter writer(path.c_str(), 4, 3, 24, nullptr, BmpSaveOptions{});
    EXPECT_TRUE(writer.WriteRows(row.data(), 1));
  }
  {
    BmpRowWriter writer(path.c_str(), 4, 3, 24, nullptr, BmpSaveOptions{});
    EXPECT_TRUE(writer.WriteRows(row.data(), 1));
    EXPECT_FALSE(writer.Finish()) << "two rows are missing";
  }
  EXPECT_EQ(test::ReadFileBytes(path), existing);
  EXPECT_EQ(EntriesIn(scratch), 1u);
}

TEST(RowWriterFailureTest, MemoryCutShorterWhileWritingTakesNothingMore) {
  Bytes bytes;
  const std::vector<Pixel> rows(4 * 3, Pixel{9, 9, 9, 0});
  BmpRowWriter writer(bytes, 4, 3, 24, nullptr, BmpSaveOptions{});
  ASSERT_TRUE(writer.WriteRows(rows.data(), 1));
  // The writer works on the caller's vector, which is emptied here between two calls. The next
  // call gives exactly the two rows still due, so only the cut can make it fail.
  bytes.clear();
  EXPECT_FALSE(writer.WriteRows(rows.data(), 2));
  EXPECT_FALSE(writer.Finish());
  EXPECT_TRUE(bytes.empty());
}

TEST(RowWriterFailureTest, ArgumentsThatAreNoPictureFailEveryCall) {
  const test::ScratchDirectory scratch;
  const std::string path = scratch.File("never.bmp");
  const std::vector<Pixel> row(4, Pixel{9, 9, 9, 0});
  const Pixel palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  struct Case {
    const char* name;
    int width;
    int height;
    int depth;
    const Pixel* palette;
  };
  for (const Case& c :
       {Case{"width 0", 0, 1, 24, nullptr}, Case{"height 0", 4, 0, 24, nullptr},
        Case{"depth 3", 4, 1, 3, palette}, Case{"1 bit without palette", 4, 1, 1, nullptr}}) {
    // A constructor returns nothing, so bad arguments show as false from every later call.
    BmpRowWriter writer(path.c_str(), c.width, c.height, c.depth, c.palette, BmpSaveOptions{});
    EXPECT_FALSE(writer.WriteRows(row.data(), 1)) << c.name;
    EXPECT_FALSE(writer.Finish()) << c.name;
  }
  BmpRowWriter writer(path.c_str(), 4, 1, 1, palette, BmpSaveOptions{});
  // A null pointer is refused without spoiling the writer, which then takes the row and finishes.
  // The row's colour is not in the palette, and it is taken all the same.
  EXPECT_FALSE(writer.WriteRows(nullptr, 1));
  EXPECT_TRUE(writer.WriteRows(row.data(), 1));
  EXPECT_TRUE(writer.Finish());
  // This is the picture just finished; a file of another name left by any of the five writers
  // would raise the count.
  EXPECT_EQ(EntriesIn(scratch), 1u);
}

}  // namespace
}  // namespace bwshade
