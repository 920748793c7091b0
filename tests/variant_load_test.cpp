// The reading of the common BMP variants (BmpDialect::kCommonVariants): small files written out
// byte by byte with the pixels they must decode to, the refusals with their reasons, and the
// BMP Suite beside independent decoders.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "bwshade/image.h"
#include "bwshade/load_report.h"
#include "support/bmp_builder.h"
#include "support/image_fixtures.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::Append16;
using test::Append32;
using test::BmpFields;
using test::Bytes;
using test::Quad;

// White with alpha 0 is what the cases expect of a pixel in a row that the data did not finish,
// and of an index whose entry the file's table does not hold.
constexpr Quad kWhite{255, 255, 255, 0};
// What RLE24 pixels that a jump or an end of line passes over take.
constexpr Quad kBlack{0, 0, 0, 0};

// Colour-table entry i of the fixtures, as a loaded pixel shows it.
Quad Entry(int i) { return Quad{16 * i + 1, 16 * i + 2, 16 * i + 3, 0}; }

// count entries of 4 bytes (entryBytes 3: OS/2 1.x entries without the fourth byte).
Bytes Table(int count, int entryBytes = 4) {
  Bytes table;
  for (int i = 0; i < count; ++i) {
    const Quad entry = Entry(i);
    // Bytes go out blue, green, red, then the zero fourth byte unless entryBytes is 3. Entry's
    // sums fit a byte up to entry 15 (at most 243), the last one that a table here uses.
    for (int b = 0; b < entryBytes; ++b) table.push_back(static_cast<std::uint8_t>(entry[b]));
  }
  return table;
}

// The cases give masks in the order red, green, blue and, where there is one, alpha, 4 bytes each.
// Three fill the 12 bytes that a 52-byte header has past 40, four the 16 of a 56-byte header.
Bytes Masks(std::initializer_list<std::uint32_t> masks) {
  Bytes bytes;
  for (const std::uint32_t mask : masks) Append32(bytes, mask);
  return bytes;
}

// a is taken by value, so the caller's own bytes stay as they were and calls can be nested.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Picture {
  std::int32_t width;
  std::int32_t height;  // negative: top-down
  std::uint16_t bitCount;
  // Codes as the cases use them: 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit fields with an alpha
  // mask, 11 CMYK. Code 4 is JPEG behind a Windows header but RLE24 behind a 64-byte OS/2 header,
  // where 3 is Huffman 1-D; 5 is PNG.
  std::uint32_t compression;
};

// A file with a 40-byte header (or headerSize, the header's bytes past 40 leading afterHeader),
// afterHeader (masks, table) and the pixel data; biClrUsed as given.
Bytes WindowsFile(Picture picture, Bytes afterHeader, Bytes pixels, std::uint32_t headerSize = 40,
                  std::uint32_t clrUsed = 0) {
  BmpFields fields;
  // This only states the size. The caller must bring the bytes past 40 in afterHeader: 24 for a
  // size of 64, 84 for 124. A refusal case gives 20 of those 84 so that the file ends inside its
  // header.
  fields.biSize = headerSize;
  fields.biWidth = picture.width;
  fields.biHeight = picture.height;
  fields.biBitCount = picture.bitCount;
  fields.biCompression = picture.compression;
  fields.afterHeader = std::move(afterHeader);
  fields.pixels = std::move(pixels);
  Bytes file = test::BuildBmp(fields);
  // biClrUsed lies 32 bytes into the info header, so at 14 + 32 = 46 in the file. It is written
  // after BuildBmp and replaces what stood there; 0 states no count of its own and leaves the
  // table's length to the depth and the pixel offset.
  test::Put32(file, 46, clrUsed);
  return file;
}

// An OS/2 1.x file: 12-byte header with 16-bit sizes, then a table of 3-byte entries.
Bytes Os2CoreFile(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount, int entries,
                  const Bytes& pixels) {
  const Bytes table = Table(entries, 3);
  Bytes file;
  Append16(file, 19778);
  // 26 is the 14-byte file header plus the 12-byte core header. Two 3-byte entries and 4 bytes of
  // pixels make 26 + 6 + 4 = 36.
  Append32(file, static_cast<std::uint32_t>(26 + table.size() + pixels.size()));
  Append32(file, 0);
  // A 12-byte header has no colour count, so the pixel offset is what bounds the table. With two
  // entries it is 32, which leaves room for (32 - 26) / 3 = 2 colours; at 8 bits, index 2 then has
  // no entry and is expected white.
  Append32(file, static_cast<std::uint32_t>(26 + table.size()));
  Append32(file, 12);
  Append16(file, width);
  Append16(file, height);
  Append16(file, 1);
  Append16(file, bitCount);
  return Concat(Concat(file, table), pixels);
}

// An OS/2 2.x file whose header ends after the bit count (16 bytes), then 4-byte entries.
Bytes Os2ShortHeaderFile(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                         int entries, const Bytes& pixels) {
  const Bytes table = Table(entries);
  Bytes file;
  Append16(file, 19778);
  // The headers take 14 + 16 = 30 bytes here, so two 4-byte entries put the pixels at 38. The
  // header stops before compression, resolution and colour count, and the reader has to do without
  // them.
  Append32(file, static_cast<std::uint32_t>(30 + table.size() + pixels.size()));
  Append32(file, 0);
  Append32(file, static_cast<std::uint32_t>(30 + table.size()));
  Append32(file, 16);
  Append32(file, static_cast<std::uint32_t>(width));
  Append32(file, static_cast<std::uint32_t>(height));
  Append16(file, 1);
  Append16(file, bitCount);
  return Concat(Concat(file, table), pixels);
}

using Rows = std::vector<std::vector<Quad>>;

// Rows of colour-table indices, top row first; -1 is a pixel the data did not reach (white).
Rows Indexed(const std::vector<std::vector<int>>& indices) {
  Rows rows;
  for (const auto& row : indices) {
    // The new row is opened before its pixels are added, so rows.back() is the row being filled.
    rows.emplace_back();
    for (const int index : row) rows.back().push_back(index < 0 ? kWhite : Entry(index));
  }
  return rows;
}

struct VariantCase {
  std::string name;
  Bytes file;
  // Depth of the loaded image, not of the file: a two-bit file is expected as a 4-bit image.
  int depth;
  // Must hold at least one row, since ExpectPicture takes the width from the first; the rows must
  // be equally long.
  Rows rows;  // top row first
  // Data that ends early still counts as a successful load; kRowsCutShort with rowsPresent then
  // tells how much of it arrived.
  LoadOutcome outcome = LoadOutcome::kLoaded;
  int rowsPresent = -1;  // -1: all of them
};

// GoogleTest finds this overload by the argument's namespace and prints the name for a failing
// parameter; without it the struct would be shown as raw bytes.
void PrintTo(const VariantCase& c, std::ostream* out) { *out << c.name; }

// Marks an unreached pixel in the index tables below; Indexed turns any negative index into
// kWhite.
constexpr int W = -1;

// Two kinds of gap must not be confused. Pixels that a delta, an end of line or an early end of
// bitmap passes over take entry 0, or black in RLE24, and the load is complete. When the data runs
// out with no end marker, unfinished rows are white throughout: a 2 x 2 RLE8 file with data 2 1, 0
// 0, 1 2 has one row present, and the single pixel of index 2 is dropped with its row.
std::vector<VariantCase> VariantCases() {
  // The first case traced, bottom row first: 3 5 writes 5 5 5 and 0 0 ends the line, leaving 0 in
  // the last column. 0 3 1 2 3 0 copies three indices and a pad byte, 1 4 completes 1 2 3 4, and 0
  // 0 ends that line. 0 2 1 0 moves one column right, 2 6 writes 6 6, and 0 1 ends the bitmap,
  // which gives 0 6 6 0 on top.
  const Picture rle8{4, 3, 8, 1};
  // Its case, bottom row first: 5 0x12 alternates the two nibbles into 1 2 1 2 1. After the end of
  // line, 0 5 copies five nibbles from 0x34 0x56 0x70, giving 3 4 5 6 7; those are three bytes, so
  // one pad byte follows to keep the data on a 16-bit boundary.
  const Picture rle4{5, 2, 4, 2};
  // Bit fields at 32 bits are scaled to 8 bits. A wider field keeps its top bits: 10-bit 0x200
  // gives 0x80. A narrower one repeats its bits: 5-bit 0x10 gives 0x84, and a 3-bit alpha of 101
  // gives 10110110, 0xB6. At 16 bits the low bits are zero instead, so a full 5-bit field gives
  // 248, not 255, and the alpha mask is ignored. Two-bit pixels are read from the high bits down:
  // 0xE4 is 3 2 1 0.
  return {
      {"rle8_runs_absolute_end_of_line_delta_and_early_end",
       WindowsFile(rle8, Table(10),
                   {3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 1, 4, 0, 0, 0, 2, 1, 0, 2, 6, 0, 1}),
       8, Indexed({{0, 6, 6, 0}, {1, 2, 3, 4}, {5, 5, 5, 0}})},
      {"rle8_delta_down_lands_in_the_same_column",
       WindowsFile({3, 3, 8, 1}, Table(10), {1, 7, 0, 2, 1, 1, 1, 8, 0, 1}), 8,
       Indexed({{0, 0, 0}, {0, 0, 8}, {7, 0, 0}})},
      {"rle8_delta_over_a_whole_row",
       WindowsFile({2, 4, 8, 1}, Table(10), {1, 1, 0, 2, 0, 2, 1, 2, 0, 1}), 8,
       Indexed({{0, 0}, {0, 2}, {0, 0}, {1, 0}})},
      {"rle8_runs_past_the_row_end_are_cut_not_wrapped",
       WindowsFile({2, 2, 8, 1}, Table(10), {5, 3, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1}), 8,
       Indexed({{1, 2}, {3, 3}})},
      {"rle8_data_ends_after_a_full_row", WindowsFile({2, 3, 8, 1}, Table(10), {2, 1, 0, 0, 2, 2}),
       8, Indexed({{W, W}, {2, 2}, {1, 1}}), LoadOutcome::kRowsCutShort, 2},
      {"rle8_data_ends_inside_a_row", WindowsFile({2, 2, 8, 1}, Table(10), {2, 1, 0, 0, 1, 2}), 8,
       Indexed({{W, W}, {1, 1}}), LoadOutcome::kRowsCutShort, 1},
      {"rle8_data_ends_inside_an_absolute_run", WindowsFile({4, 1, 8, 1}, Table(10), {0, 4, 1, 2}),
       8, Indexed({{W, W, W, W}}), LoadOutcome::kRowsCutShort, 0},
      {"rle8_top_down", WindowsFile({2, -2, 8, 1}, Table(10), {2, 1, 0, 0, 2, 2, 0, 1}), 8,
       Indexed({{1, 1}, {2, 2}})},
      {"rle8_top_down_with_delta",
       WindowsFile({2, -3, 8, 1}, Table(10), {1, 1, 0, 2, 0, 1, 1, 2, 0, 1}), 8,
       Indexed({{1, 0}, {0, 2}, {0, 0}})},
      {"rle4_runs_alternate_nibbles_and_absolute_runs_pad_to_words",
       WindowsFile(rle4, Table(16), {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1}), 4,
       Indexed({{3, 4, 5, 6, 7}, {1, 2, 1, 2, 1}})},
      {"rle4_absolute_run_of_even_bytes_has_no_pad",
       WindowsFile({4, 1, 4, 2}, Table(16), {0, 3, 0xAB, 0xC0, 1, 0xD0, 0, 1}), 4,
       Indexed({{10, 11, 12, 13}})},
      {"rle4_top_down_with_delta",
       WindowsFile({3, -2, 4, 2}, Table(16), {2, 0x45, 0, 2, 0, 1, 1, 0x60, 0, 1}), 4,
       Indexed({{4, 5, 0}, {0, 0, 6}})},
      {"rle8_behind_an_os2_2x_header",
       WindowsFile({2, 1, 8, 1}, Concat(Bytes(24, 0), Table(4)), {1, 3, 1, 2, 0, 1}, 64, 4), 8,
       Indexed({{3, 2}})},
      {"top_down_24_bits", WindowsFile({1, -2, 24, 0}, {}, {1, 2, 3, 0, 4, 5, 6, 0}), 24,
       Rows{{Quad{1, 2, 3, 0}}, {Quad{4, 5, 6, 0}}}},
      {"top_down_1_bit", WindowsFile({3, -2, 1, 0}, Table(2), {0xA0, 0, 0, 0, 0x40, 0, 0, 0}), 1,
       Indexed({{1, 0, 1}, {0, 1, 0}})},
      {"top_down_16_bits_by_the_16_bit_rule",
       WindowsFile({1, -2, 16, 0}, {}, {0x00, 0x7C, 0, 0, 0x1F, 0x00, 0, 0}), 16,
       Rows{{Quad{0, 0, 248, 0}}, {Quad{248, 0, 0, 0}}}},
      {"bit_fields_32_wide_fields_keep_their_top_8_bits",
       WindowsFile({1, 1, 32, 3}, Masks({0x3FF00000, 0x000FFC00, 0x000003FF}),
                   {0xFF, 0x00, 0xF8, 0x3F}),
       32, Rows{{Quad{0x3F, 0x80, 0xFF, 0}}}},
      {"bit_fields_32_narrow_fields_repeat_their_bits",
       WindowsFile({1, 1, 32, 3}, Masks({0xF800, 0x07E0, 0x001F}), {0x3F, 0x80, 0, 0}), 32,
       Rows{{Quad{255, 4, 0x84, 0}}}},
      {"alpha_bit_fields_four_masks_after_a_40_byte_header",
       WindowsFile({1, 1, 32, 6}, Masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0xE0000000}),
                   {0x33, 0x22, 0x11, 0xA0}),
       32, Rows{{Quad{0x33, 0x22, 0x11, 0xB6}}}},
      {"bit_fields_alpha_mask_inside_a_56_byte_header",
       WindowsFile({1, 1, 32, 3}, Masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
                   {3, 2, 1, 0x7F}, 56),
       32, Rows{{Quad{3, 2, 1, 0x7F}}}},
      {"bit_fields_inside_a_52_byte_header_have_no_alpha",
       WindowsFile({1, 1, 32, 3}, Masks({0x0000FF00, 0x00FF0000, 0xFF000000}),
                   {0x44, 0x33, 0x22, 0x11}, 52),
       32, Rows{{Quad{0x11, 0x22, 0x33, 0}}}},
      {"bit_fields_with_alpha_in_a_124_byte_header",
       WindowsFile({1, 1, 32, 3},
                   Concat(Masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}), Bytes(68, 0)),
                   {0, 0, 0xFF, 0x80}, 124),
       32, Rows{{Quad{0, 0, 0xFF, 0x80}}}},
      {"bit_fields_16_inside_a_56_byte_header_by_the_16_bit_rule",
       WindowsFile({2, 1, 16, 3}, Masks({0x7C00, 0x03E0, 0x001F, 0x8000}), {0xFF, 0xFF, 0xE0, 0x83},
                   56),
       16, Rows{{Quad{248, 248, 248, 0}, Quad{0, 248, 0, 0}}}},
      {"os2_1x_three_byte_entries", Os2CoreFile(3, 2, 1, 2, {0x40, 0, 0, 0, 0xA0, 0, 0, 0}), 1,
       Indexed({{1, 0, 1}, {0, 1, 0}})},
      {"os2_1x_table_as_long_as_the_pixel_offset_allows", Os2CoreFile(2, 1, 8, 2, {1, 2, 0, 0}), 8,
       Indexed({{1, W}})},
      {"os2_2x_16_byte_header", Os2ShortHeaderFile(2, 1, 1, 2, {0x40, 0, 0, 0}), 1,
       Indexed({{0, 1}})},
      {"os2_2x_64_byte_header",
       WindowsFile({2, 1, 8, 0}, Concat(Bytes(24, 0), Table(2)), {1, 0, 0, 0}, 64, 2), 8,
       Indexed({{1, 0}})},
      {"clr_used_shorter_than_the_depth", WindowsFile({3, 1, 8, 0}, Table(2), {0, 1, 2, 0}, 40, 2),
       8, Indexed({{0, 1, W}})},
      {"two_bits_behind_a_windows_header_into_4_bits",
       WindowsFile({5, 2, 2, 0}, Table(4), {0xE4, 0xC0, 0, 0, 0x1B, 0x40, 0, 0}), 4,
       Indexed({{0, 1, 2, 3, 1}, {3, 2, 1, 0, 3}})},
      {"two_bits_behind_an_os2_1x_header", Os2CoreFile(3, 1, 2, 4, {0x6C, 0, 0, 0}), 4,
       Indexed({{1, 2, 3}})},
      {"two_bits_behind_an_os2_2x_header", Os2ShortHeaderFile(2, 1, 2, 4, {0xC0, 0, 0, 0}), 4,
       Indexed({{3, 0}})},
      {"two_bits_with_a_short_table", WindowsFile({4, 1, 2, 0}, Table(2), {0x1B, 0, 0, 0}, 40, 2),
       4, Indexed({{0, 1, W, W}})},
      {"os2_rle24_runs_absolute_end_of_line_delta_and_end",
       WindowsFile({3, 3, 24, 4}, Bytes(24, 0), {2,  1,  2, 3, 0, 0, 0, 3, 4, 5, 6,  7,  8,  9, 10,
                                                 11, 12, 0, 0, 0, 0, 2, 1, 0, 1, 13, 14, 15, 0, 1},
                   64),
       24,
       Rows{{kBlack, Quad{13, 14, 15, 0}, kBlack},
            {Quad{4, 5, 6, 0}, Quad{7, 8, 9, 0}, Quad{10, 11, 12, 0}},
            {Quad{1, 2, 3, 0}, Quad{1, 2, 3, 0}, kBlack}}},
      {"os2_rle24_data_ends_inside_a_run",
       WindowsFile({2, 2, 24, 4}, Bytes(24, 0), {2, 1, 2, 3, 0, 0, 1, 9}, 64), 24,
       Rows{{kWhite, kWhite}, {Quad{1, 2, 3, 0}, Quad{1, 2, 3, 0}}}, LoadOutcome::kRowsCutShort, 1},
      {"clr_used_beyond_the_depth_is_skipped",
       WindowsFile({2, 1, 1, 0}, Table(3), {0x40, 0, 0, 0}, 40, 3), 1, Indexed({{0, 1}})},
  };
}

// A 4-bit image holds a two-bit file's four colours; its other twelve entries are white, alpha 0.
TEST(VariantTwoBitTest, TheImageTableHoldsTheFilesFourColours) {
  // The top two bits of 0xC0 make the one pixel index 3, the last colour that the file's table
  // holds.
  const Bytes file = WindowsFile({1, 1, 2, 0}, Table(4), {0xC0, 0, 0, 0});
  RasterImage image;
  LoadReport report;
  ASSERT_TRUE(image.LoadFromMemory(file.data(), file.size(), report, BmpDialect::kCommonVariants));
  // The report keeps the file's own bit count, while the image is held at the next depth it
  // supports.
  EXPECT_EQ(report.bitCount, 2);
  ASSERT_EQ(image.BitDepth(), 4);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(test::PixelBytes(image.PaletteEntry(i)), i < 4 ? Entry(i) : kWhite) << i;
  }
}

// Empty, but TEST_P needs a fixture that carries the parameter type; the refusals have another
// type and so a fixture of their own.
class VariantLoadTest : public testing::TestWithParam<VariantCase> {};

void ExpectPicture(const RasterImage& image, const VariantCase& c) {
  // The size checks come first because c.rows is indexed by the image's coordinates below. A
  // failed ASSERT leaves only this function; the calling test goes on to its outcome checks.
  ASSERT_EQ(image.Height(), static_cast<int>(c.rows.size()));
  ASSERT_EQ(image.Width(), static_cast<int>(c.rows[0].size()));
  EXPECT_EQ(image.BitDepth(), c.depth);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      // Row 0 is the top one on both sides, although a file with a positive height stores it last.
      EXPECT_EQ(test::PixelBytes(image.PixelValue(x, y)), c.rows[y][x]) << "x " << x << " y " << y;
    }
  }
}

// Runs the same bytes through both ways of loading, so that a difference between reading from
// memory and reading from a file shows up. Cases with cut data must return true as well.
TEST_P(VariantLoadTest, MemoryAndFileGiveThePixelsAndTheOutcome) {
  const VariantCase& c = GetParam();
  RasterImage fromMemory;
  LoadReport report;
  ASSERT_TRUE(
      fromMemory.LoadFromMemory(c.file.data(), c.file.size(), report, BmpDialect::kCommonVariants))
      << DescribeLoad(report);
  ExpectPicture(fromMemory, c);
  EXPECT_EQ(report.outcome, c.outcome);
  // -1 stands for the full height, because 0 is a real expectation: data that ends inside the
  // first row leaves no row present.
  EXPECT_EQ(report.rowsPresent, c.rowsPresent < 0 ? fromMemory.Height() : c.rowsPresent);

  test::ScratchDirectory scratch;
  RasterImage fromFile;
  LoadReport fileReport;
  ASSERT_TRUE(fromFile.LoadFromFile(scratch.Write("variant.bmp", c.file).c_str(), fileReport,
                                    BmpDialect::kCommonVariants));
  ExpectPicture(fromFile, c);
  EXPECT_EQ(fileReport.outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Variants, VariantLoadTest, testing::ValuesIn(VariantCases()),
                         [](const testing::TestParamInfo<VariantCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and rejects duplicates, so a new case needs a unique name in
                           // that form.
                           return info.param.name;
                         });

struct RefusalCase {
  std::string name;
  Bytes file;
  // Many refusals share one outcome, so the reason text is needed to tell, for example, JPEG from
  // CMYK.
  LoadOutcome outcome;
  std::string reason;  // a part of DescribeLoad's phrase
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

std::vector<RefusalCase> RefusalCases() {
  // One row of a 1 x 1 picture: rows are padded to 4 bytes, which is enough for depths up to 32
  // bits.
  const Bytes pixel(4, 0);
  // Two of the three masks, 8 bytes of 12, and then the file ends.
  Bytes cutMasks = WindowsFile({1, 1, 32, 3}, Masks({0xFF0000, 0xFF00}), {});
  // The header states 124 bytes but has only 40 + 20 = 60.
  Bytes cutHeader = WindowsFile({1, 1, 24, 0}, Bytes(20, 0), {}, 124);
  Bytes cutTable = WindowsFile({1, 1, 8, 0}, Table(3), {}, 40);
  // Moves the pixel offset to where a full table of 256 entries would end, 54 + 1024 = 1078. The
  // file has only three entries, so it ends inside the table that it claims; a table merely
  // shorter than the depth allows is accepted in the cases above.
  test::Put32(cutTable, 10, 54 + 1024);
  // Some cases turn on a single field. Compression 4 is refused as JPEG behind a 40-byte header
  // and as RLE24 at the wrong depth behind a 64-byte one. INT_MIN has no positive counterpart in
  // an int, so it cannot be turned into a top-down height. The size limit is tested with 32768 x
  // 16384 = 536870912 pixels and no pixel data, so the refusal must come from the header alone. An
  // empty file counts as truncated, not as a wrong signature.
  return {
      {"embedded_jpeg", WindowsFile({1, 1, 0, 4}, {}, pixel), LoadOutcome::kUnsupportedCompression,
       "embedded JPEG images are not read"},
      {"embedded_png", WindowsFile({1, 1, 0, 5}, {}, pixel), LoadOutcome::kUnsupportedCompression,
       "embedded PNG images are not read"},
      {"os2_huffman_1d", WindowsFile({1, 1, 1, 3}, Bytes(24, 0), pixel, 64),
       LoadOutcome::kUnsupportedCompression, "Huffman 1-D"},
      {"rle24_behind_a_windows_header", WindowsFile({1, 1, 24, 4}, {}, pixel),
       LoadOutcome::kUnsupportedCompression, "embedded JPEG images are not read"},
      {"os2_rle24_at_8_bits", WindowsFile({1, 1, 8, 4}, Bytes(24, 0), pixel, 64),
       LoadOutcome::kUnsupportedCompression, "RLE24 at 8 bits"},
      {"cmyk", WindowsFile({1, 1, 32, 11}, {}, pixel), LoadOutcome::kUnsupportedCompression,
       "CMYK"},
      {"rle8_at_4_bits", WindowsFile({1, 1, 4, 1}, Table(16), pixel),
       LoadOutcome::kUnsupportedCompression, "RLE8"},
      {"rle4_at_8_bits", WindowsFile({1, 1, 8, 2}, Table(16), pixel),
       LoadOutcome::kUnsupportedCompression, "RLE4"},
      {"bit_fields_at_24_bits", WindowsFile({1, 1, 24, 3}, Masks({0xFF0000, 0xFF00, 0xFF}), pixel),
       LoadOutcome::kUnsupportedCompression, "bit fields"},
      {"bit_fields_with_a_gap_in_a_mask",
       WindowsFile({1, 1, 32, 3}, Masks({0x00FF00FF, 0x0000FF00, 0}), pixel),
       LoadOutcome::kUnsupportedCompression, "bit fields"},
      {"three_bits", WindowsFile({1, 1, 3, 0}, Table(8), pixel), LoadOutcome::kUnsupportedBitCount,
       "3 bits per pixel"},
      {"two_bits_run_length_coded", WindowsFile({1, 1, 2, 1}, Table(4), pixel),
       LoadOutcome::kUnsupportedCompression, "RLE8 at 2 bits"},
      {"sixty_four_bits", WindowsFile({1, 1, 64, 0}, {}, Bytes(8, 0)),
       LoadOutcome::kUnsupportedBitCount, "64 bits per pixel"},
      {"header_of_66_bytes", WindowsFile({1, 1, 24, 0}, Bytes(26, 0), pixel, 66),
       LoadOutcome::kUnsupportedHeader, "66 bytes"},
      {"header_of_8_bytes", WindowsFile({1, 1, 24, 0}, {}, pixel, 8),
       LoadOutcome::kUnsupportedHeader, "8 bytes"},
      {"height_int_min", WindowsFile({1, INT_MIN, 24, 0}, {}, pixel), LoadOutcome::kBadDimensions,
       "out of range"},
      {"width_zero", WindowsFile({0, 1, 24, 0}, {}, pixel), LoadOutcome::kBadDimensions,
       "out of range"},
      {"top_down_beyond_the_size_limit", WindowsFile({1 << 15, -(1 << 14), 8, 1}, Table(2), {}),
       LoadOutcome::kTooLarge, "too large"},
      {"masks_cut_short", cutMasks, LoadOutcome::kTruncatedHeader, "inside the BMP headers"},
      {"header_cut_short", cutHeader, LoadOutcome::kTruncatedHeader, "inside the BMP headers"},
      {"colour_table_cut_short", cutTable, LoadOutcome::kTruncatedHeader, "inside the BMP headers"},
      {"empty", {}, LoadOutcome::kTruncatedHeader, "inside the BMP headers"},
      {"not_bmp", {'B', 'A', 0, 0}, LoadOutcome::kNotBmp, "not a BMP file"},
  };
}

class VariantRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(VariantRefusalTest, NamesTheVariantAndLeavesTheResetImage) {
  const RefusalCase& c = GetParam();
  RasterImage image;
  // A width of 3 differs from the 1 of a reset image, so the last check can tell whether the load
  // touched the image.
  image.Resize(3, 2);
  LoadReport report;
  EXPECT_FALSE(
      image.LoadFromMemory(c.file.data(), c.file.size(), report, BmpDialect::kCommonVariants));
  EXPECT_EQ(report.outcome, c.outcome);
  // Looks for a part of the phrase, so its other wording may change without breaking the case.
  EXPECT_NE(DescribeLoad(report).find(c.reason), std::string::npos) << DescribeLoad(report);
  // Only a wrong signature leaves the image as it was.
  const int expectedWidth = c.outcome == LoadOutcome::kNotBmp ? 3 : 1;
  EXPECT_EQ(image.Width(), expectedWidth);
}

INSTANTIATE_TEST_SUITE_P(Variants, VariantRefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                           return info.param.name;
                         });

#ifndef _WIN32
TEST(VariantReadErrorTest, ADirectoryCannotBeRead) {
  const test::ScratchDirectory directory;
  RasterImage image;
  LoadReport report;
  // Linux lets a directory be opened for reading and reports EISDIR only at the first read, so the
  // error may come after a successful open. The report must still say kCannotOpen and carry that
  // error number.
  EXPECT_FALSE(image.LoadFromFile(directory.Path().c_str(), report, BmpDialect::kCommonVariants));
  EXPECT_EQ(report.outcome, LoadOutcome::kCannotOpen);
  EXPECT_EQ(report.systemError, EISDIR);
}
#endif

}  // namespace
}  // namespace bwshade
