#include "bmp/row_blocks.h"

#include <cstring>
#include <new>

namespace bwshade {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// 64 rows give each column a 256-byte run per visit; more rows only add rows to keep in cache.
constexpr int kMaxBlockRows = 64;

// Four bytes are moved where a pixel has three: the spare byte is alpha or the next pixel's
// blue, which the caller sets right after or has already.
template <int bytesPerPixel>
void DecodeBlock(RasterImage& image, const std::uint8_t* rows, std::size_t rowLength, int rowCount,
                 int bottomY) {
  const auto decode = [](Pixel& pixel, const std::uint8_t* row, int x) {
    std::memcpy(&pixel, row + bytesPerPixel * x, sizeof pixel);
    if (bytesPerPixel == 3) pixel.alpha = 0;
  };
  WalkRowBlock(image, 0, image.Width(), rows, rowLength, rowCount, bottomY, decode);
}

template <int bytesPerPixel>
void EncodeBlock(const RasterImage& image, std::uint8_t* rows, std::size_t rowLength, int rowCount,
                 int bottomY) {
  const auto wholeWord = [](const Pixel& pixel, std::uint8_t* row, int x) {
    std::memcpy(row + bytesPerPixel * x, &pixel, sizeof pixel);
  };
  const auto exact = [](const Pixel& pixel, std::uint8_t* row, int x) {
    std::memcpy(row + bytesPerPixel * x, &pixel, bytesPerPixel);
  };
  // Columns go left to right, so a word's spare byte is overwritten by the next column; the last
  // column has no next one and must not spill into the row fill.
  const int width = image.Width();
  WalkRowBlock(image, 0, width - 1, rows, rowLength, rowCount, bottomY, wholeWord);
  WalkRowBlock(image, width - 1, width, rows, rowLength, rowCount, bottomY, exact);
}

}  // namespace

int RowsPerBlock(std::size_t rowLength, int height) {
  const std::size_t fitting =
      std::max<std::size_t>(1, kBlockBytes / std::max<std::size_t>(1, rowLength));
  return static_cast<int>(
      std::min<std::size_t>({fitting, kMaxBlockRows, static_cast<std::size_t>(height)}));
}

std::unique_ptr<std::uint8_t[]> NewRowBlock(std::size_t rowLength, int height) {
  const std::size_t bytes = rowLength * static_cast<std::size_t>(RowsPerBlock(rowLength, height));
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes + 1]());
}

void FillFrom(RasterImage& image, int firstX, int cutY, Pixel colour) {
  for (int x = 0; x < image.Width(); ++x) {
    Pixel* column = image.ColumnPixels(x);
    std::fill(column, column + (x < firstX ? cutY : cutY + 1), colour);
  }
}

void DecodeDirectBlock(RasterImage& image, const std::uint8_t* rows, std::size_t rowLength,
                       int rowCount, int bottomY) {
  if (image.BitDepth() == 24) {
    DecodeBlock<3>(image, rows, rowLength, rowCount, bottomY);
  } else {
    DecodeBlock<4>(image, rows, rowLength, rowCount, bottomY);
  }
}

void EncodeDirectBlock(const RasterImage& image, std::uint8_t* rows, std::size_t rowLength,
                       int rowCount, int bottomY) {
  if (image.BitDepth() == 24) {
    EncodeBlock<3>(image, rows, rowLength, rowCount, bottomY);
  } else {
    EncodeBlock<4>(image, rows, rowLength, rowCount, bottomY);
  }
}

}  // namespace bwshade
