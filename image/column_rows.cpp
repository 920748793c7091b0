#include "image/column_rows.h"

#include <algorithm>
#include <cstddef>

namespace bwshade {
namespace {

// 16 columns of 4-byte pixels are one cache line of every row.
constexpr int kTileColumns = 16;

// Calls move(column pixel, row pixel) for every pixel of the rows, tile by tile: each row's
// stretch of a tile is one cache line, and the tile's column runs stay in the first-level cache
// from one row to the next.
template <typename ColumnPixel, typename RowPixel, typename Image, typename Move>
void WalkTiles(Image& image, RowPixel* rows, int count, int firstY, int step, Move move) {
  const int width = image.Width();
  const auto rowStride = static_cast<std::ptrdiff_t>(width);
  ColumnPixel* columns[kTileColumns];
  for (int x0 = 0; x0 < width; x0 += kTileColumns) {
    const int tile = std::min(width - x0, kTileColumns);
    for (int t = 0; t < tile; ++t) columns[t] = image.ColumnPixels(x0 + t) + firstY;
    RowPixel* row = rows + x0;
    std::ptrdiff_t offset = 0;
    for (int i = 0; i < count; ++i, row += rowStride, offset += step) {
      for (int t = 0; t < tile; ++t) move(columns[t][offset], row[t]);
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
