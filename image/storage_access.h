// Storage of an image for the image's own utilities that fill every pixel themselves: they skip
// the white paint of Resize and hand a finished picture over without copying it.
#ifndef BWSHADE_IMAGE_STORAGE_ACCESS_H
#define BWSHADE_IMAGE_STORAGE_ACCESS_H

#include <utility>

#include "bwshade/raster_image.h"

namespace bwshade {

class ImageStorageAccess {
 public:
  // Resize without painting: every pixel must be written before anything reads it.
  static bool ReallocateUnpainted(RasterImage& image, int width, int height) {
    return image.Reallocate(width, height);
  }
  // Exchanges the sizes and pixels of a and b; depths, tables and resolutions stay where they are.
  static void ExchangePixels(RasterImage& a, RasterImage& b) noexcept {
    // A 1 x 1 image keeps its pixel inside itself, so that pointer must stay with its owner.
    const bool aHoldsOne = a.pixelStorage == &a.singlePixel;
    const bool bHoldsOne = b.pixelStorage == &b.singlePixel;
    std::swap(a.width, b.width);
    std::swap(a.height, b.height);
    std::swap(a.singlePixel, b.singlePixel);
    std::swap(a.pixelStorage, b.pixelStorage);
    if (bHoldsOne) a.pixelStorage = &a.singlePixel;
    if (aHoldsOne) b.pixelStorage = &b.singlePixel;
  }
  // For a picture turned a quarter: its pixels per metre across become those down.
  static void SwapResolutions(RasterImage& image) noexcept {
    std::swap(image.xResolution, image.yResolution);
  }
};

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_STORAGE_ACCESS_H
