// Deterministic pictures and scratch files for the micro-benchmarks.
#ifndef BWSHADE_BENCH_BENCH_PICTURES_H
#define BWSHADE_BENCH_BENCH_PICTURES_H

#include <string>

#include "bwshade/raster_image.h"

namespace bwshade::bench {

// Width and height of the micro-benchmarks' pictures: big enough to leave the caches behind.
constexpr int kPictureWidth = 2000;
constexpr int kPictureHeight = 1500;

// Fills image (already sized) with gradients and seeded noise, brightness on both sides of the
// shade threshold everywhere. At 1, 4 and 8 bits every pixel is a colour of the image's table
// and at 16 bits every channel a multiple of 8, so that a save and a load give the picture back.
void PaintPicture(RasterImage& image);

// A width x height picture at depth, painted as PaintPicture does.
void MakePicture(RasterImage& image, int depth, int width, int height);

// A path in a folder of this process that is removed, with its files, when the process ends.
std::string ScratchPath(const std::string& name);

}  // namespace bwshade::bench

#endif  // BWSHADE_BENCH_BENCH_PICTURES_H
