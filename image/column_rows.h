// An image's column storage as the codec's whole-picture reads and writes see it, and pixel rows
// moved in and out of it.
//
// Pixels are stored column by column while files hold rows, so every row touches every column:
// the codec's column codecs move them in tiles of rows and columns.
#ifndef BWSHADE_IMAGE_COLUMN_ROWS_H
#define BWSHADE_IMAGE_COLUMN_ROWS_H

#include "bwshade/raster_image.h"
#include "image/picture_columns.h"

namespace bwshade {

// The columns lie one after another, Height() pixels each.
class ImageColumns final : public PixelColumns {
 public:
  explicit ImageColumns(RasterImage& image) : image(image) {}
  Pixel* Storage() override { return image.ColumnPixels(0); }
  std::size_t ColumnStride() const override { return static_cast<std::size_t>(image.Height()); }

 private:
  RasterImage& image;
};

// Stores count rows of image.Width() pixels as the image rows firstY, firstY + step, ...
void StoreRows(RasterImage& image, const Pixel* rows, int count, int firstY, int step);
// Copies the image rows firstY, firstY + step, ... into count rows of image.Width() pixels.
void GatherRows(const RasterImage& image, Pixel* rows, int count, int firstY, int step);

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_COLUMN_ROWS_H
