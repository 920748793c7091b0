// Rows given to the codec writer as table indices are written as the rows of those entries are:
// plain and run-length coded, at 1, 4 and 8 bits, in blocks of any size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bmp/bmp_writer.h"
#include "bmp/byte_stream.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::Bytes;

constexpr int kWidth = 13;  // row fill at every depth, and runs cut by the row's end
constexpr int kHeight = 6;

// Distinct entries, so that each entry's nearest is its own index.
std::vector<Pixel> Table(int depth) {
  std::vector<Pixel> table;
  for (int i = 0; i < (1 << depth); ++i) {
    table.push_back(Pixel{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                          static_cast<std::uint8_t>(i / 2), 0});
  }
  return table;
}

// Runs of equal indices and single ones, for the run-length coder's both kinds of codes.
std::vector<std::uint8_t> Indices(int depth) {
  std::vector<std::uint8_t> indices;
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      const int index = x < 5 ? row : x * 7 + row;
      indices.push_back(static_cast<std::uint8_t>(index % (1 << depth)));
    }
  }
  return indices;
}

TEST(WriterIndexRowsTest, IndexRowsAreTheRowsOfTheirEntries) {
  struct Case {
    int depth;
    bool runLength;
  };
  for (const Case& c :
       {Case{1, false}, Case{4, false}, Case{8, false}, Case{4, true}, Case{8, true}}) {
    SCOPED_TRACE(std::to_string(c.depth) + (c.runLength ? " run-length" : " plain"));
    const std::vector<Pixel> table = Table(c.depth);
    const std::vector<std::uint8_t> indices = Indices(c.depth);
    std::vector<Pixel> pixels;
    for (std::uint8_t index : indices) pixels.push_back(table[index]);
    BmpPictureFormat format;
    format.width = kWidth;
    format.height = kHeight;
    format.bitDepth = c.depth;
    format.palette = table.data();
    format.options.runLength = c.runLength;
    Bytes expected;
    MemorySink expectedSink(expected);
    BmpWriter pixelWriter(expectedSink, format);
    ASSERT_TRUE(pixelWriter.WriteHeaders() && pixelWriter.WriteRows(pixels.data(), kHeight) &&
                pixelWriter.Finish());
    // Blocks of 1, 2 and 3 rows, through a buffer of one row.
    Bytes written;
    MemorySink sink(written);
    BmpWriter writer(sink, format, 1);
    ASSERT_TRUE(writer.WriteHeaders());
    for (int row = 0, count = 1; row < kHeight; row += count++) {
      ASSERT_TRUE(writer.WriteIndexRows(indices.data() + row * kWidth, count));
    }
    ASSERT_TRUE(writer.Finish());
    EXPECT_TRUE(written == expected);
  }
}

TEST(WriterIndexRowsTest, RefusedAtDirectDepthsAndBeyondThePicture) {
  const std::vector<std::uint8_t> indices(kWidth * (kHeight + 1), 0);
  const std::vector<Pixel> table = Table(1);
  BmpPictureFormat format;
  format.width = kWidth;
  format.height = kHeight;
  Bytes bytes;
  MemorySink sink(bytes);
  BmpWriter direct(sink, format);
  ASSERT_TRUE(direct.WriteHeaders());
  EXPECT_FALSE(direct.WriteIndexRows(indices.data(), 1));
  format.bitDepth = 1;
  format.palette = table.data();
  Bytes indexed;
  MemorySink indexedSink(indexed);
  BmpWriter writer(indexedSink, format);
  ASSERT_TRUE(writer.WriteHeaders());
  EXPECT_FALSE(writer.WriteIndexRows(indices.data(), kHeight + 1));
  EXPECT_TRUE(writer.WriteIndexRows(indices.data(), kHeight));
  EXPECT_TRUE(writer.Finish());
}

}  // namespace
}  // namespace bwshade
