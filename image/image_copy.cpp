// Copy construction: a deep copy that owns storage of its own.
#include <algorithm>

#include "bwshade/raster_image.h"

namespace bwshade {

RasterImage::RasterImage(RasterImage& source) : RasterImage() {
  ChangeBitDepth(source.BitDepth());
  // Without storage for the full size the copy stays 1 x 1; callers that need every pixel
  // compare the sizes, and the constructor never throws for it.
  Resize(source.Width(), source.Height());
  const int verticalDpi = source.VerticalDpi();
  const int horizontalDpi = source.HorizontalDpi();
  SetResolutionDpi(horizontalDpi, verticalDpi);
  if (palette != nullptr) {
    for (int index = 0; index < PaletteSize(); ++index) {
      SetPaletteEntry(index, source.PaletteEntry(index));
    }
  }
  for (int x = 0; x < width; ++x) {
    const Pixel* sourceColumn = source.ColumnPixels(x);
    std::copy(sourceColumn, sourceColumn + height, Column(x));
  }
}

}  // namespace bwshade
