// Single pixels by value.
#include "bwshade/raster_image.h"

namespace bwshade {

// PixelAt clamps both coordinates, so x = -5 reads column 0.
Pixel RasterImage::PixelValue(int x, int y) const { return PixelAt(x, y); }

bool RasterImage::StorePixel(int x, int y, Pixel pixel) {
  // Refused rather than clamped, so no edge pixel is overwritten.
  if (x < 0 || x >= width || y < 0 || y >= height) return false;
  Column(x)[y] = pixel;
  return true;
}

}  // namespace bwshade
