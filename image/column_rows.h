// Moving pixel rows in and out of an image's column storage.
//
// Pixels are stored column by column while files hold rows, so every row touches every column.
// Moving several rows at once in tiles of columns lets each column take a run of pixels per
// visit while the rows being read stay within the caches.
#ifndef BWSHADE_IMAGE_COLUMN_ROWS_H
#define BWSHADE_IMAGE_COLUMN_ROWS_H

#include "bwshade/raster_image.h"

namespace bwshade {

// Stores count rows of image.Width() pixels as the image rows firstY, firstY + step, ...
void StoreRows(RasterImage& image, const Pixel* rows, int count, int firstY, int step);
// Copies the image rows firstY, firstY + step, ... into count rows of image.Width() pixels.
void GatherRows(const RasterImage& image, Pixel* rows, int count, int firstY, int step);

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_COLUMN_ROWS_H
