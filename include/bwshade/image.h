// The bwshade image module: an in-memory raster image with colour table and resolution, BMP
// reading and writing at 1, 4, 8, 16, 24 and 32 bits per pixel, row by row or whole, nearest-colour
// tables and dithering, bilinear rescaling, filtered resampling, fits to a panel, quarter turns,
// the shade filter, pixel and region copy, header queries, and the picture pipeline that runs
// these steps from a source to a sink. Everything lives in namespace bwshade.
#ifndef BWSHADE_IMAGE_H
#define BWSHADE_IMAGE_H

#include "bwshade/atomic_path_sink.h"
#include "bwshade/bmp_format.h"
#include "bwshade/bmp_rows.h"
#include "bwshade/bmp_save_options.h"
#include "bwshade/byte_sink.h"
#include "bwshade/dither.h"
#include "bwshade/fit.h"
#include "bwshade/image_limits.h"
#include "bwshade/load_report.h"
#include "bwshade/picture_pipeline.h"
#include "bwshade/pixel.h"
#include "bwshade/pixel_copy.h"
#include "bwshade/raster_image.h"
#include "bwshade/resample.h"
#include "bwshade/rescale.h"
#include "bwshade/rotate.h"
#include "bwshade/shade.h"

#endif  // BWSHADE_IMAGE_H
