// Where an image's pixels and other large working stores live: large stores are placed so that
// the kernel can back them with huge pages, since faulting in fresh storage 4 KiB at a time, and
// missing the address cache on every few kilobytes of it, costs more than reading a picture.
#ifndef BWSHADE_IMAGE_PIXEL_STORAGE_H
#define BWSHADE_IMAGE_PIXEL_STORAGE_H

#include <cstddef>

#include "bwshade/pixel.h"

namespace bwshade {

// Uninitialised storage for pixelCount pixels (at least 1), or null when it cannot be obtained.
Pixel* AllocatePixelStorage(std::size_t pixelCount);
// Releases storage from AllocatePixelStorage; pixelCount must be the count it was obtained for.
void ReleasePixelStorage(Pixel* storage, std::size_t pixelCount);

// The same for any bytes (at least 1), aligned for any type; null when they cannot be obtained.
void* AllocateLargeStorage(std::size_t bytes);
void ReleaseLargeStorage(void* storage, std::size_t bytes);

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_PIXEL_STORAGE_H
