// Turning a bwshade image by quarter turns: pixels moved, nothing resampled.
#ifndef BWSHADE_ROTATE_H
#define BWSHADE_ROTATE_H

#include "bwshade/raster_image.h"

namespace bwshade {

// Turns image clockwise by quarterTurns times 90 degrees (taken modulo 4, so -1 is 270): at 90
// the top row becomes the right column. Depth and colour table stay; the horizontal and vertical
// resolutions swap places at 90 and 270. False, the image unchanged, without memory for the
// turned copy (90 and 270; 180 turns in place).
bool Rotate(RasterImage& image, int quarterTurns);

}  // namespace bwshade

#endif  // BWSHADE_ROTATE_H
