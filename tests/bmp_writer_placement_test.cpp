// The codec writer places rows at their own offsets on seekable outputs: rows given in any order
// give the bytes of rows given in file order, from wherever the output stood.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bmp/bmp_writer.h"
#include "bmp/byte_stream.h"
#include "support/test_files.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace bwshade {
namespace {

using test::Bytes;

constexpr int kWidth = 7;  // row fill at every depth below
constexpr int kHeight = 9;

// Each value depends on the row, on x or on both, so a misplaced row or pixel can show. The
// largest are 180, 200 and 48, so nothing wraps in a byte.
Pixel FileRowPixel(int x, int fileRow) {
  return Pixel{static_cast<std::uint8_t>(30 * x), static_cast<std::uint8_t>(25 * fileRow),
               static_cast<std::uint8_t>(x * fileRow), 0};
}

std::vector<Pixel> FileRows(int first, int count) {
  std::vector<Pixel> rows;
  for (int row = first; row < first + count; ++row) {
    for (int x = 0; x < kWidth; ++x) rows.push_back(FileRowPixel(x, row));
  }
  return rows;
}

std::vector<Pixel> GreyTable() {
  std::vector<Pixel> table;
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    table.push_back(Pixel{level, level, level, 0});
  }
  return table;
}

// The test parameter is the bit depth, and every test here runs once for each depth in the list
// below.
class WriterPlacementTest : public testing::TestWithParam<int> {
 protected:
  BmpPictureFormat Format() const {
    BmpPictureFormat format;
    format.width = kWidth;
    format.height = kHeight;
    format.bitDepth = GetParam();
    // The format only points at the fixture's table, which lives as long as the test does.
    format.palette = table.data();
    return format;
  }
  // A buffer of two rows, so that placed runs of rows span several encoded blocks.
  std::size_t TwoRows() const {
    // Row bytes are the bits rounded up to 32: at 24 bits, 7 * 24 = 168 gives (168 + 31) / 32 * 4
    // = 24, so the buffer is 48 bytes. Runs of three rows then need more than one filling.
    return 2 * ((static_cast<std::size_t>(GetParam()) * kWidth + 31) / 32 * 4);
  }

  Bytes InOrder() const {
    Bytes bytes;
    MemorySink sink(bytes);
    BmpWriter writer(sink, Format(), TwoRows());
    EXPECT_TRUE(writer.WriteHeaders());
    // The temporary vector lives until the call returns, so the pointer is good only during the
    // call.
    EXPECT_TRUE(writer.WriteRows(FileRows(0, kHeight).data(), kHeight));
    EXPECT_TRUE(writer.Finish());
    return bytes;
  }

  // Last rows first, in runs of three: 6-8, 3-5, 0-2.
  void WriteBackwards(ByteSink& sink) const {
    BmpWriter writer(sink, Format(), TwoRows());
    ASSERT_TRUE(writer.WriteHeaders());
    // The step of three reaches row 0 only because kHeight is a multiple of three; another height
    // would leave rows unwritten and Finish would fail.
    for (int first = kHeight - 3; first >= 0; first -= 3) {
      ASSERT_TRUE(writer.WriteRowsAt(first, FileRows(first, 3).data(), 3)) << first;
    }
    EXPECT_TRUE(writer.Finish());
  }

  std::vector<Pixel> table = GreyTable();
};

TEST_P(WriterPlacementTest, RowsPlacedBackwardsInMemoryGiveTheInOrderBytesAfterWhatWasThere) {
  const Bytes prefix = {1, 2, 3};
  Bytes bytes = prefix;
  // The sink starts behind the three bytes already there, so row offsets must count from that
  // point and the prefix must survive.
  MemorySink sink(bytes);
  WriteBackwards(sink);
  Bytes expected = prefix;
  const Bytes picture = InOrder();
  expected.insert(expected.end(), picture.begin(), picture.end());
  EXPECT_EQ(bytes, expected);
}

TEST_P(WriterPlacementTest, RowsPlacedBackwardsInAFileGiveTheInOrderBytesAndEndAtItsEnd) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_GE(std::fputs("head", file), 0);
  FileSink sink(file);
  WriteBackwards(sink);
  const Bytes picture = InOrder();
  // Rows 0-2 were written last, in the middle of the file, so this holds only if the writer goes
  // back to the end afterwards.
  EXPECT_EQ(std::ftell(file), static_cast<long>(4 + picture.size()));
  // Repositioning is also what C requires between writing to and reading from the same stream.
  std::rewind(file);
  // One byte more than expected, so that anything written past the picture would be read and make
  // the comparison fail.
  Bytes content(4 + picture.size() + 1);
  content.resize(std::fread(content.data(), 1, content.size(), file));
  std::fclose(file);
  Bytes expected = {'h', 'e', 'a', 'd'};
  expected.insert(expected.end(), picture.begin(), picture.end());
  EXPECT_EQ(content, expected);
}

TEST_P(WriterPlacementTest, RowsRewrittenOrMissingAndRowsOutsideThePicture) {
  Bytes bytes;
  MemorySink sink(bytes);
  BmpWriter writer(sink, Format(), TwoRows());
  ASSERT_TRUE(writer.WriteHeaders());
  // Two rows from row 8 would reach row 9, which does not exist. The writes below show that a
  // refusal leaves the writer usable.
  EXPECT_FALSE(writer.WriteRowsAt(kHeight - 1, FileRows(0, 2).data(), 2));
  EXPECT_FALSE(writer.WriteRowsAt(-1, FileRows(0, 1).data(), 1));
  // Row 4 first holds row 0's pixels and is then written again with its own.
  ASSERT_TRUE(writer.WriteRowsAt(4, FileRows(0, 1).data(), 1));
  ASSERT_TRUE(writer.WriteRowsAt(5, FileRows(5, 4).data(), 4));
  ASSERT_TRUE(writer.WriteRowsAt(0, FileRows(0, 3).data(), 3));
  EXPECT_FALSE(writer.Finish()) << "row 3 is missing";
  // A failed Finish is not final: the missing row can still be placed and Finish called again.
  // This run also overwrites row 4, which held row 0's pixels until now.
  ASSERT_TRUE(writer.WriteRowsAt(3, FileRows(3, 2).data(), 2));
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(bytes, InOrder());
}

INSTANTIATE_TEST_SUITE_P(Depths, WriterPlacementTest, testing::Values(1, 4, 8, 16, 24, 32));

#ifndef _WIN32
// fdopen hands each descriptor to its stream, so closing the stream closes that end of the pipe.
bool OpenPipe(std::FILE*& reading, std::FILE*& writing) {
  int ends[2];
  if (pipe(ends) != 0) return false;
  reading = fdopen(ends[0], "rb");
  writing = fdopen(ends[1], "wb");
  return reading != nullptr && writing != nullptr;
}

// A placement the output cannot take writes nothing and leaves the writer usable.
TEST(WriterPlacementOnAPipeTest, RowsInOrderPassAndRowsElsewhereAreRefused) {
  std::FILE* reading = nullptr;
  std::FILE* writing = nullptr;
  ASSERT_TRUE(OpenPipe(reading, writing));
  BmpPictureFormat format;
  format.width = 2;
  format.height = 3;
  const std::vector<Pixel> rows = {{1, 2, 3, 0},    {4, 5, 6, 0},    {7, 8, 9, 0},
                                   {10, 11, 12, 0}, {13, 14, 15, 0}, {16, 17, 18, 0}};
  FileSink sink(writing);
  BmpWriter writer(sink, format);
  ASSERT_TRUE(writer.WriteHeaders());
  EXPECT_TRUE(writer.WriteRows(rows.data(), 1));
  // Row 1 comes next, and reaching row 2 would mean seeking past it, which a pipe cannot do.
  EXPECT_FALSE(writer.WriteRowsAt(2, rows.data() + 4, 1));
  EXPECT_FALSE(writer.Finish()) << "rows 1 and 2 are missing";
  // Continues at row 1, which shows that the refused placement did not move the writer's position.
  EXPECT_TRUE(writer.WriteRows(rows.data() + 2, 2));
  EXPECT_TRUE(writer.Finish());
  // Closing flushes what is buffered and lets the read below meet the end of the data; with the
  // writing end open it would wait for all 200 bytes. The picture is 54 + 3 * 8 = 78 bytes, few
  // enough for the pipe to hold with nobody reading yet.
  std::fclose(writing);
  Bytes piped(200);
  piped.resize(std::fread(piped.data(), 1, piped.size(), reading));
  std::fclose(reading);

  Bytes expected;
  MemorySink memory(expected);
  BmpWriter inOrder(memory, format);
  // Finish is not called here, so the comparison also relies on every row having reached the sink
  // when WriteRows returns.
  ASSERT_TRUE(inOrder.WriteHeaders() && inOrder.WriteRows(rows.data(), 3));
  EXPECT_EQ(piped, expected);
}

// Coded rows have their sizes written at the end, which a pipe cannot take: refused up front.
TEST(WriterPlacementOnAPipeTest, RunLengthCodedRowsAreRefusedBeforeAByteIsWritten) {
  std::FILE* reading = nullptr;
  std::FILE* writing = nullptr;
  ASSERT_TRUE(OpenPipe(reading, writing));
  const std::vector<Pixel> table = GreyTable();
  BmpSaveOptions options;
  options.runLength = true;
  FileSink sink(writing);
  BmpPictureFormat format;
  format.bitDepth = 8;
  format.palette = table.data();
  format.options = options;
  BmpWriter writer(sink, format);
  EXPECT_FALSE(writer.WriteHeaders());
  std::fclose(writing);
  // The close flushed the stream, so even header bytes left in its buffer would have arrived here
  // instead of EOF.
  EXPECT_EQ(std::fgetc(reading), EOF);
  std::fclose(reading);
}
#endif

}  // namespace
}  // namespace bwshade
