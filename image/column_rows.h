// An image's column storage as the codec's whole-picture reads and writes see it.
#ifndef BWSHADE_IMAGE_COLUMN_ROWS_H
#define BWSHADE_IMAGE_COLUMN_ROWS_H

#include "bmp/picture_columns.h"
#include "bwshade/raster_image.h"

namespace bwshade {

class ImageColumns final : public PixelColumns {
 public:
  explicit ImageColumns(RasterImage& image) : image(image) {}
  Pixel* Column(int x) override { return image.ColumnPixels(x); }

 private:
  RasterImage& image;
};

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_COLUMN_ROWS_H
