// The whole-image resampling of a shape, for Resample and the fits built on it.
#ifndef BWSHADE_UTILITIES_RESAMPLE_IMAGE_H
#define BWSHADE_UTILITIES_RESAMPLE_IMAGE_H

#include "bwshade/raster_image.h"
#include "utilities/resample_rows.h"

namespace bwshade {

// Resample's work for a shape whose source is image's size (target sides checked by the caller).
bool ResampleImage(RasterImage& image, const ResampleShape& shape, int threads);

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_RESAMPLE_IMAGE_H
