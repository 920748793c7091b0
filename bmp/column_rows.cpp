#include "bmp/column_rows.h"

#include <algorithm>
#include <cstddef>

namespace bwshade {
namespace {

// 16 columns of 4-byte pixels are one cache line of every row.
constexpr int kTileColumns = 16;

// Calls move(column pixel, row pixel) for every pixel of the rows, tile by tile, each column's
// run of rows in one go.
template <typename ColumnPixel, typename RowPixel, typename Image, typename Move>
void WalkTiles(Image& image, RowPixel* rows, int count, int firstY, int step, Move move) {
  const int width = image.Width();
  const auto rowStride = static_cast<std::ptrdiff_t>(width);
  for (int x0 = 0; x0 < width; x0 += kTileColumns) {
    const int x1 = std::min(width, x0 + kTileColumns);
    for (int x = x0; x < x1; ++x) {
      ColumnPixel* column = image.ColumnPixels(x) + firstY;
      RowPixel* pixel = rows + x;
      for (int i = 0; i < count; ++i, column += step, pixel += rowStride) move(*column, *pixel);
    }
  }
}

}  // namespace

void StoreRows(RasterImage& image, const Pixel* rows, int count, int firstY, int step) {
  WalkTiles<Pixel>(image, rows, count, firstY, step,
                   [](Pixel& stored, const Pixel& row) { stored = row; });
}

void GatherRows(const RasterImage& image, Pixel* rows, int count, int firstY, int step) {
  WalkTiles<const Pixel>(image, rows, count, firstY, step,
                         [](const Pixel& stored, Pixel& row) { row = stored; });
}

}  // namespace bwshade
