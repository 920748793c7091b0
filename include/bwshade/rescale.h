// Bilinear resampling of a bwshade image in place.
#ifndef BWSHADE_RESCALE_H
#define BWSHADE_RESCALE_H

#include "bwshade/raster_image.h"

namespace bwshade {

// Resamples image bilinearly to a new size chosen by mode (case-insensitive): 'P' n percent of
// both sides, 'W' width n, 'H' height n, 'F' the longer side n; the other side keeps the aspect,
// every side at least 1. The result is 24 bits without colour table. False for another mode, a
// percentage product n x side beyond 32 bits, a size outside IsStorableSize or storage that
// cannot be obtained, the image then unchanged; an unset resolution becomes 3780 either way.
bool Rescale(RasterImage& image, char mode, int n);
// The same rescale split over threads bands of rows: the same bytes for every count. 1 or less
// starts no thread; at most 64 bands, none thinner than a row; a thread that cannot be started
// leaves its band to the calling thread.
bool Rescale(RasterImage& image, char mode, int n, int threads);

}  // namespace bwshade

#endif  // BWSHADE_RESCALE_H
