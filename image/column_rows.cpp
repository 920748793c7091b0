#include "image/column_rows.h"

#include <cstdint>

#include "bmp/size_arithmetic.h"
#include "image/column_codecs.h"

namespace bwshade {
namespace {

// Pixel rows are rows of 4-byte pixels to the column codecs. The gather only reads the image,
// through the same description of its storage as the store.
ColumnRun RunOf(const RasterImage& image, int firstY, int step) {
  return ColumnRun{const_cast<Pixel*>(image.ColumnPixels(0)),
                   static_cast<std::size_t>(image.Height()), image.Width(), firstY, step};
}

}  // namespace

void StoreRows(RasterImage& image, const Pixel* rows, int count, int firstY, int step) {
  DecodeRowsIntoColumns(4, reinterpret_cast<const std::uint8_t*>(rows),
                        RowsLength(sizeof(Pixel), image.Width()), count,
                        RunOf(image, firstY, step));
}

void GatherRows(const RasterImage& image, Pixel* rows, int count, int firstY, int step) {
  EncodeColumnsIntoRows(4, RunOf(image, firstY, step), count, reinterpret_cast<std::uint8_t*>(rows),
                        RowsLength(sizeof(Pixel), image.Width()));
}

}  // namespace bwshade
