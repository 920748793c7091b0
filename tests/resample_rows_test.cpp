// The row resampler: rows given bottom first come out as those given top first, bands give the
// rows of the whole, target rows leave as soon as their window is complete, and only a window of
// source rows is held.
#include "utilities/resample_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bwshade/image.h"
#include "support/image_fixtures.h"

namespace bwshade {
namespace {

using Rows = std::vector<std::vector<test::Quad>>;

RasterImage Picture(int width, int height) {
  RasterImage image;
  image.Resize(width, height);
  test::FillWithPositions(image);
  return image;
}

// The target rows by y, given the source in order; checks that each leaves as its last source
// row arrives and that no unwanted row is read.
Rows Stream(const RasterImage& source, const ResampleShape& shape, RowOrder order, int firstRow,
            int endRow) {
  ResampleRows rows(shape, order, firstRow, endRow);
  EXPECT_TRUE(rows.IsReady());
  Rows result(static_cast<std::size_t>(shape.targetHeight));
  std::vector<Pixel> in(static_cast<std::size_t>(shape.sourceWidth));
  std::vector<Pixel> out(static_cast<std::size_t>(shape.targetWidth));
  for (int k = 0; k < shape.sourceHeight; ++k) {
    const int y = order == RowOrder::kTopFirst ? k : shape.sourceHeight - 1 - k;
    EXPECT_FALSE(rows.HasTargetRow());
    const bool wanted = rows.WantsSourceRow();
    for (int x = 0; x < shape.sourceWidth; ++x)
      in[static_cast<std::size_t>(x)] = source.PixelValue(x, y);
    rows.AddSourceRow(wanted ? in.data() : nullptr);
    while (rows.HasTargetRow()) {
      const int target = rows.NextTargetY();
      rows.TakeTargetRow(out.data());
      for (const Pixel& pixel : out)
        result[static_cast<std::size_t>(target)].push_back(test::PixelBytes(pixel));
    }
  }
  EXPECT_TRUE(rows.IsFinished());
  return result;
}

TEST(ResampleRowsTest, BottomFirstAndBandsGiveTheRowsOfTheWholeImage) {
  const RasterImage source = Picture(45, 38);
  for (const ResampleFilter filter : {ResampleFilter::kBox, ResampleFilter::kLanczos3}) {
    for (const int height : {7, 38, 90}) {
      const ResampleShape shape = WholePictureShape(45, 38, 20, height, filter);
      RasterImage whole(source);
      ASSERT_TRUE(Resample(whole, 20, height, filter));
      Rows expected(static_cast<std::size_t>(height));
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 20; ++x) {
          expected[static_cast<std::size_t>(y)].push_back(test::PixelBytes(whole.PixelAt(x, y)));
        }
      }
      EXPECT_EQ(Stream(source, shape, RowOrder::kTopFirst, 0, height), expected);
      EXPECT_EQ(Stream(source, shape, RowOrder::kBottomFirst, 0, height), expected);
      const int middle = height / 3;
      Rows band = Stream(source, shape, RowOrder::kBottomFirst, middle, middle + 2);
      for (int y = 0; y < height; ++y) {
        const bool inBand = y >= middle && y < middle + 2;
        EXPECT_EQ(band[static_cast<std::size_t>(y)],
                  inBand ? expected[static_cast<std::size_t>(y)] : std::vector<test::Quad>{})
            << "row " << y;
      }
    }
  }
}

TEST(ResampleRowsTest, HoldsOneWindowOfRowsWhateverTheHeight) {
  // Shrinking 5 times with Lanczos-3 reads 30 or 31 rows a target row; growing, 6.
  ResampleRows shrinking(WholePictureShape(8, 40000, 8, 8000, ResampleFilter::kLanczos3),
                         RowOrder::kTopFirst);
  ASSERT_TRUE(shrinking.IsReady());
  EXPECT_LE(shrinking.HeldRows(), 31);
  ResampleRows growing(WholePictureShape(8, 1000, 8, 3000, ResampleFilter::kLanczos3),
                       RowOrder::kBottomFirst);
  ASSERT_TRUE(growing.IsReady());
  EXPECT_EQ(growing.HeldRows(), 6);
}

TEST(ResampleRowsTest, RowsOutsideTheBoxWindowsAreNotRead) {
  // The middle fifth of 50 rows onto 5: the filter reaches a few rows beyond it, no further.
  ResampleShape shape = WholePictureShape(4, 50, 4, 5, ResampleFilter::kTriangle);
  shape.box.top = 20.0;
  shape.box.bottom = 30.0;
  ResampleRows rows(shape, RowOrder::kTopFirst);
  ASSERT_TRUE(rows.IsReady());
  std::vector<Pixel> row(4, Pixel{1, 2, 3, 4});
  std::vector<int> read;
  for (int y = 0; y < 50; ++y) {
    if (rows.WantsSourceRow()) read.push_back(y);
    rows.AddSourceRow(rows.WantsSourceRow() ? row.data() : nullptr);
    while (rows.HasTargetRow()) rows.TakeTargetRow(row.data());
  }
  EXPECT_TRUE(rows.IsFinished());
  EXPECT_EQ(read, (std::vector<int>{19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
}

}  // namespace
}  // namespace bwshade
