// RLE8 and RLE4 pixel data expanded into rows of 8-bit colour-table indices, and OS/2 RLE24 data
// into rows of pixels, one row at a time in file order, pulled from the source as they are needed
// (O(row) memory).
//
// Pixels that a delta jump, an end of line or an early end of bitmap skips take index 0 (RLE24:
// black, alpha 0). A run that would pass the row's end is cut there and never wraps; once the
// picture's rows are all given, nothing more is read.
#ifndef BWSHADE_BMP_RLE_ROWS_H
#define BWSHADE_BMP_RLE_ROWS_H

#include <cstddef>
#include <cstdint>

#include "bmp/bmp_layout.h"
#include "bmp/byte_stream.h"

namespace bwshade {

class RleRows {
 public:
  // coding is kRle8, kRle4 or kRle24; width and height are positive.
  RleRows(ByteSource& source, RowCoding coding, int width, int height);

  // Writes the next row's width indices (RLE24: width pixels, 4 bytes each) and returns true;
  // false, once all rows were given or the data ended before the row was complete (a row whose
  // every pixel was reached is complete).
  bool NextRow(std::uint8_t* indices);
  // Rows given so far.
  int RowsGiven() const { return rowsGiven; }
  // True when the data ended before the picture's end: rows from RowsGiven() on are missing.
  bool Cut() const { return cut && rowsGiven < height; }

 private:
  bool ReadByte(std::uint8_t& byte);
  bool ReadPair(std::uint8_t& first, std::uint8_t& second);
  // Decodes codes into the row until an escape ends it; false when the data ends first.
  bool DecodeRow(std::uint8_t* indices, int& x);
  void PaintRun(std::uint8_t* indices, int& x, int count, std::uint8_t value) const;
  bool PaintAbsolute(std::uint8_t* indices, int& x, int count);
  bool PaintPixelRun(std::uint8_t* pixels, int& x, int count, std::uint8_t blue);
  bool PaintAbsolutePixels(std::uint8_t* pixels, int& x, int count);
  void PutPixel(std::uint8_t* pixels, int& x, const std::uint8_t* blueGreenRed) const;

  ByteSource& source;
  bool fourBits;
  bool pixels24;
  int width;
  int height;
  int rowsGiven = 0;
  int blankRowsPending = 0;  // rows a delta jumped over
  int nextRowStart = 0;      // the column where a delta lands in the next row
  bool bitmapEnded = false;
  bool cut = false;
  std::uint8_t buffer[4096];
  std::size_t position = 0;
  std::size_t filled = 0;
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_RLE_ROWS_H
