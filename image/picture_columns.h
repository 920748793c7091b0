// Whole pictures read into and written from storage that holds them column by column: the reader
// decodes the file's rows straight into the columns and the writer encodes its rows straight
// from them, with no row of pixels between.
#ifndef BWSHADE_IMAGE_PICTURE_COLUMNS_H
#define BWSHADE_IMAGE_PICTURE_COLUMNS_H

#include <cstddef>

#include "bmp/bmp_reader.h"
#include "bmp/bmp_writer.h"
#include "bwshade/pixel.h"

namespace bwshade {

// A picture's storage, one run of pixels a column, the columns one after another.
class PixelColumns {
 public:
  virtual ~PixelColumns() = default;
  // The first column's pixels, top row first; valid for the whole read or write.
  virtual Pixel* Storage() = 0;
  // How many pixels each column starts after the one before it.
  virtual std::size_t ColumnStride() const = 0;
};

// After reader.ReadHeaders() accepted the picture: reads all its rows into columns of
// Layout().height pixels each. False, before anything is read, when a buffer cannot be had.
bool ReadIntoColumns(BmpReader& reader, PixelColumns& columns);

// After writer.WriteHeaders(): writes the picture of format (its size, depth and row order) from
// columns, without Finish. False when a buffer cannot be had or a write failed.
bool WriteFromColumns(BmpWriter& writer, const BmpPictureFormat& format, PixelColumns& columns);

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_PICTURE_COLUMNS_H
