// Whole rows of 3- and 4-byte pixels moved straight between a file's row form and a picture
// stored column by column: every row touches every column, so the rows are taken in tiles of
// 4 rows by 4 pixels, each transposed in vector registers and moved as one 16-byte run a column.
#ifndef BWSHADE_IMAGE_COLUMN_CODECS_H
#define BWSHADE_IMAGE_COLUMN_CODECS_H

#include <cstddef>
#include <cstdint>

#include "bwshade/pixel.h"

namespace bwshade {

// Where count rows of width pixels lie in a picture stored column by column: column x starts
// x * columnStride pixels after storage, top row first, and row i of the rows is image row
// firstY + i * step (step 1 or -1) of every column.
struct ColumnRun {
  Pixel* storage;
  std::size_t columnStride;
  int width;
  int firstY;
  int step;
};

// Decodes count rows of rowLength bytes, bytesPerPixel 3 (blue, green, red: alpha 0) or 4 (blue,
// green, red, alpha), into the run's columns.
void DecodeRowsIntoColumns(int bytesPerPixel, const std::uint8_t* rows, std::size_t rowLength,
                           int count, const ColumnRun& run);
// Encodes the run's count rows into rows of rowLength bytes, bytesPerPixel 3 or 4; only data
// bytes are written, the row fill is left as it is.
void EncodeColumnsIntoRows(int bytesPerPixel, const ColumnRun& run, int count, std::uint8_t* rows,
                           std::size_t rowLength);

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_COLUMN_CODECS_H
