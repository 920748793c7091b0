// The black-and-white shade filter: bright pixels whitened, as the export does between its load
// and its save.
#ifndef BWSHADE_SHADE_H
#define BWSHADE_SHADE_H

#include "bwshade/pixel.h"
#include "bwshade/raster_image.h"

namespace bwshade {

// Whitens every bright pixel ((0.3 red + 0.6 green) + 0.1 blue, in doubles in that order,
// truncating above 127) but those of the last column and the last row, keeping alpha; the image
// is left at 1 bit per pixel with the standard two-colour table.
void ApplyBWShade(RasterImage& image);

// Row y (0 at the top) of a width x height picture as ApplyBWShade leaves its pixels: the row
// form that a picture pipeline shades with, a few rows at a time.
void ShadeRow(Pixel* row, int y, int width, int height);

}  // namespace bwshade

#endif  // BWSHADE_SHADE_H
