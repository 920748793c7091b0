// Copies: deep, with storage of their own; the source is only read, so threads may copy one
// shared image at once.
#include <algorithm>
#include <utility>

#include "bwshade/raster_image.h"

namespace bwshade {

RasterImage::RasterImage(const RasterImage& source) : RasterImage() { CopyFrom(source); }

RasterImage::RasterImage(RasterImage& source)
    : RasterImage(static_cast<const RasterImage&>(source)) {
  // This form has always read the source's resolution through its dots per inch, which sets an
  // unset one; callers of it may rely on that.
  source.HorizontalDpi();
  source.VerticalDpi();
}

RasterImage& RasterImage::operator=(const RasterImage& source) {
  if (&source != this) {
    RasterImage copy(source);
    *this = std::move(copy);
  }
  return *this;
}

void RasterImage::CopyFrom(const RasterImage& source) {
  ChangeBitDepth(source.BitDepth());
  // Without storage for the full size the copy stays 1 x 1; callers that need every pixel
  // compare the sizes, and the constructor never throws for it.
  Reallocate(source.Width(), source.Height());
  CopyResolutionOf(source);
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
