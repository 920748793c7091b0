// Copying single pixels and rectangles between bwshade images. Every position is clamped onto
// the image it names, so no argument can reach outside an image; source and target may be one.
#ifndef BWSHADE_PIXEL_COPY_H
#define BWSHADE_PIXEL_COPY_H

#include "bwshade/pixel.h"
#include "bwshade/raster_image.h"

namespace bwshade {

// Copies all four bytes of the source pixel at (x, y) to the target pixel at (targetX, targetY).
void CopyPixel(RasterImage& source, int x, int y, RasterImage& target, int targetX, int targetY);
// As CopyPixel, unless the source pixel's red, green and blue equal the key's (alpha ignored).
void CopyPixelKeyed(RasterImage& source, int x, int y, RasterImage& target, int targetX,
                    int targetY, const Pixel& key);
// Copies columns left..right and the rows between rowA and rowB (inclusive, either order) so that
// (left, top) lands on (targetX, targetY); the bounds are first cut to both images.
void CopyRegion(RasterImage& source, int left, int right, int rowA, int rowB, RasterImage& target,
                int targetX, int targetY);
// As CopyRegion, skipping source pixels of the key colour.
void CopyRegionKeyed(RasterImage& source, int left, int right, int rowA, int rowB,
                     RasterImage& target, int targetX, int targetY, const Pixel& key);

}  // namespace bwshade

#endif  // BWSHADE_PIXEL_COPY_H
