#include "bmp/row_blocks.h"

#include <algorithm>
#include <cstring>

namespace bwshade {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// 64 rows give each column a 256-byte run per visit; more rows only add rows to keep in cache.
constexpr int kMaxBlockRows = 64;
// A tile of 16 columns by 8 rows touches few enough memory pages for the address caches.
constexpr int kTileColumns = 16;
constexpr int kTileRows = 8;

// Calls move(pixel, its bytes in the file row) for the columns [firstX, endX) of the block, tile
// by tile, each column's pixels in ascending rows.
template <typename ColumnOf, typename Bytes, typename Move>
void WalkBlock(ColumnOf columnOf, int firstX, int endX, int bytesPerPixel, Bytes* rows,
               std::size_t rowLength, int rowCount, int bottomY, Move move) {
  const int topY = bottomY - rowCount + 1;
  for (int x0 = firstX; x0 < endX; x0 += kTileColumns) {
    const int x1 = std::min(endX, x0 + kTileColumns);
    decltype(columnOf(0)) strip[kTileColumns];
    for (int x = x0; x < x1; ++x) strip[x - x0] = columnOf(x) + topY;
    for (int r0 = 0; r0 < rowCount; r0 += kTileRows) {
      const int r1 = std::min(rowCount, r0 + kTileRows);
      // Image row topY + r is file row rowCount - 1 - r of the block.
      Bytes* bandBytes = rows + static_cast<std::size_t>(rowCount - 1 - r0) * rowLength;
      for (int x = x0; x < x1; ++x) {
        auto* pixel = strip[x - x0] + r0;
        Bytes* bytes =
            bandBytes + static_cast<std::size_t>(bytesPerPixel) * static_cast<std::size_t>(x);
        for (int r = r0; r < r1; ++r, ++pixel, bytes -= rowLength) move(*pixel, bytes);
      }
    }
  }
}

// Four bytes are moved where a pixel has three: the spare byte is alpha or the next pixel's
// blue, which the caller sets right after or has already.
template <int bytesPerPixel>
void DecodeBlock(RasterImage& image, const std::uint8_t* rows, std::size_t rowLength, int rowCount,
                 int bottomY) {
  auto columnOf = [&image](int x) { return image.ColumnPixels(x); };
  const auto decode = [](Pixel& pixel, const std::uint8_t* bytes) {
    const std::uint8_t alpha = pixel.alpha;
    std::memcpy(&pixel, bytes, sizeof pixel);
    if (bytesPerPixel == 3) pixel.alpha = alpha;
  };
  WalkBlock(columnOf, 0, image.Width(), bytesPerPixel, rows, rowLength, rowCount, bottomY, decode);
}

template <int bytesPerPixel>
void EncodeBlock(const RasterImage& image, std::uint8_t* rows, std::size_t rowLength, int rowCount,
                 int bottomY) {
  auto columnOf = [&image](int x) { return image.ColumnPixels(x); };
  const auto wholeWord = [](const Pixel& pixel, std::uint8_t* bytes) {
    std::memcpy(bytes, &pixel, sizeof pixel);
  };
  const auto exact = [](const Pixel& pixel, std::uint8_t* bytes) {
    std::memcpy(bytes, &pixel, bytesPerPixel);
  };
  // Columns go left to right, so a word's spare byte is overwritten by the next column; the last
  // column has no next one and must not spill into the row fill.
  const int width = image.Width();
  WalkBlock(columnOf, 0, width - 1, bytesPerPixel, rows, rowLength, rowCount, bottomY, wholeWord);
  WalkBlock(columnOf, width - 1, width, bytesPerPixel, rows, rowLength, rowCount, bottomY, exact);
}

}  // namespace

int RowsPerBlock(std::size_t rowLength, int height) {
  const std::size_t fitting =
      std::max<std::size_t>(1, kBlockBytes / std::max<std::size_t>(1, rowLength));
  return static_cast<int>(
      std::min<std::size_t>({fitting, kMaxBlockRows, static_cast<std::size_t>(height)}));
}

bool HasRowBlockCodec(int bitDepth) { return bitDepth == 24 || bitDepth == 32; }

void DecodeRowBlock(RasterImage& image, const std::uint8_t* rows, std::size_t rowLength,
                    int rowCount, int bottomY) {
  if (image.BitDepth() == 24) {
    DecodeBlock<3>(image, rows, rowLength, rowCount, bottomY);
  } else {
    DecodeBlock<4>(image, rows, rowLength, rowCount, bottomY);
  }
}

void EncodeRowBlock(const RasterImage& image, std::uint8_t* rows, std::size_t rowLength,
                    int rowCount, int bottomY) {
  if (image.BitDepth() == 24) {
    EncodeBlock<3>(image, rows, rowLength, rowCount, bottomY);
  } else {
    EncodeBlock<4>(image, rows, rowLength, rowCount, bottomY);
  }
}

}  // namespace bwshade
