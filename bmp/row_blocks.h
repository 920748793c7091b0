// Moving blocks of pixel rows between file bytes and the image's columns, at every depth.
//
// Pixels are stored column by column while files hold rows, so every row touches every column.
// Moving a block of rows at once lets each column take a run of pixels per visit, and walking the
// block in small tiles keeps both the rows and the columns being touched within the caches.
#ifndef BWSHADE_BMP_ROW_BLOCKS_H
#define BWSHADE_BMP_ROW_BLOCKS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "bwshade/raster_image.h"

namespace bwshade {

// A tile of 16 columns by 8 rows touches few enough memory pages for the address caches; 16 is a
// multiple of 8, so the pixels that share a byte always fall in one tile.
constexpr int kTileColumns = 16;
constexpr int kTileRows = 8;

// How many rows of rowLength bytes one read or write of the load and the save moves.
int RowsPerBlock(std::size_t rowLength, int height);

// A zeroed buffer for RowsPerBlock rows plus one spare byte (24-bit pixels are read as 4-byte
// words); null when it cannot be had.
std::unique_ptr<std::uint8_t[]> NewRowBlock(std::size_t rowLength, int height);

// Calls move for count pixels of column x, from a file row upwards through the rows before it.
template <typename Pixels, typename Bytes, typename Move>
void MoveColumnRun(Pixels* pixels, Bytes* row, std::size_t rowLength, int count, int x,
                   Move& move) {
  for (int r = 0; r < count; ++r) move(pixels[r], row - static_cast<std::size_t>(r) * rowLength, x);
}

// Calls move(pixel, file row, x) for the columns [firstX, endX) of rowCount rows that stand
// rowLength bytes apart in file order (bottom row first): file row i is image row bottomY - i.
// Tile by tile; within a tile each column's pixels in ascending rows, the columns left to right.
template <typename Image, typename Bytes, typename Move>
void WalkRowBlock(Image& image, int firstX, int endX, Bytes* rows, std::size_t rowLength,
                  int rowCount, int bottomY, Move move) {
  const int topY = bottomY - rowCount + 1;
  for (int x0 = firstX; x0 < endX; x0 += kTileColumns) {
    const int x1 = std::min(endX, x0 + kTileColumns);
    decltype(image.ColumnPixels(0)) strip[kTileColumns];
    for (int x = x0; x < x1; ++x) strip[x - x0] = image.ColumnPixels(x) + topY;
    for (int r0 = 0; r0 < rowCount; r0 += kTileRows) {
      const int r1 = std::min(rowCount, r0 + kTileRows);
      // Image row topY + r is file row rowCount - 1 - r of the block.
      Bytes* bandRow = rows + static_cast<std::size_t>(rowCount - 1 - r0) * rowLength;
      for (int x = x0; x < x1; ++x) {
        // A whole band passes its count as a constant, so the compiler can unroll the rows.
        if (r1 - r0 == kTileRows) {
          MoveColumnRun(strip[x - x0] + r0, bandRow, rowLength, kTileRows, x, move);
        } else {
          MoveColumnRun(strip[x - x0] + r0, bandRow, rowLength, r1 - r0, x, move);
        }
      }
    }
  }
}

// Where the file ended inside the pixel array: image row y got only the bytes [bytes,
// bytes + length) and the rows below it nothing. y is -1 when every row was read.
struct RowCut {
  int y;
  const std::uint8_t* bytes;
  std::size_t length;
};

// Reads the rows bottom-up, a block at a time into block (from NewRowBlock), and calls
// decode(rows, rowCount, bottomY) for the whole rows of each block.
template <typename Decode>
RowCut ReadRowBlocks(std::FILE* file, std::uint8_t* block, std::size_t rowLength, int height,
                     Decode decode) {
  const int blockRows = RowsPerBlock(rowLength, height);
  for (int y = height - 1; y >= 0;) {
    const int wanted = std::min(blockRows, y + 1);
    const std::size_t got =
        std::fread(block, 1, rowLength * static_cast<std::size_t>(wanted), file);
    const auto rows = static_cast<int>(got / rowLength);
    decode(static_cast<const std::uint8_t*>(block), rows, y);
    const std::size_t wholeBytes = rowLength * static_cast<std::size_t>(rows);
    if (rows < wanted) return RowCut{y - rows, block + wholeBytes, got - wholeBytes};
    y -= rows;
  }
  return RowCut{-1, nullptr, 0};
}

// Writes the rows bottom-up a block at a time; encode(rows, rowCount, bottomY) fills each block's
// pixel bytes and leaves the row fill alone, so it reaches the file as zero bytes. False when
// the buffer cannot be had or a write falls short.
template <typename Encode>
bool WriteRowBlocks(std::FILE* file, std::size_t rowLength, int height, Encode encode) {
  const std::unique_ptr<std::uint8_t[]> block = NewRowBlock(rowLength, height);
  if (block == nullptr) return false;
  const int blockRows = RowsPerBlock(rowLength, height);
  for (int y = height - 1; y >= 0;) {
    const int rows = std::min(blockRows, y + 1);
    encode(block.get(), rows, y);
    const std::size_t bytes = rowLength * static_cast<std::size_t>(rows);
    if (std::fwrite(block.get(), 1, bytes, file) < bytes) return false;
    y -= rows;
  }
  return true;
}

// What a load leaves where the file holds no pixel: white, alpha 0, as in a new image.
constexpr Pixel kUnreadPixel{255, 255, 255, 0};

// Gives colour to row cutY from column firstX on and to every row below it.
void FillFrom(RasterImage& image, int firstX, int cutY, Pixel colour);

// The 24- and 32-bit block codecs. At 24 bits the decoder sets alpha 0 and reads one byte after
// the last row's pixels (the spare byte of NewRowBlock); the encoder never writes the row fill.
void DecodeDirectBlock(RasterImage& image, const std::uint8_t* rows, std::size_t rowLength,
                       int rowCount, int bottomY);
void EncodeDirectBlock(const RasterImage& image, std::uint8_t* rows, std::size_t rowLength,
                       int rowCount, int bottomY);

}  // namespace bwshade

#endif  // BWSHADE_BMP_ROW_BLOCKS_H
