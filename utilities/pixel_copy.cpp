// Pixel and region copy between images; every access clamps through PixelAt.
#include "bwshade/pixel_copy.h"

#include <algorithm>
#include <cstdint>

namespace bwshade {
namespace {

struct Region {
  int left;
  int right;
  int top;
  int bottom;
};

// Cuts the region to the source, then to the room the target has from (targetX, targetY). The
// order of the cuts is part of the result: a cut-off negative left or top does not shift the rest
// on the target. Sums are formed in 64 bits, so no bound can overflow.
Region CutRegion(const RasterImage& source, int left, int right, int rowA, int rowB,
                 const RasterImage& target, int targetX, int targetY) {
  Region region{left, right, std::min(rowA, rowB), std::max(rowA, rowB)};
  if (region.right >= source.Width()) region.right = source.Width() - 1;
  if (region.left < 0) region.left = 0;
  if (region.bottom >= source.Height()) region.bottom = source.Height() - 1;
  if (region.top < 0) region.top = 0;
  const std::int64_t spanX = std::int64_t{region.right} - region.left + targetX;
  if (spanX >= target.Width()) {
    region.right = static_cast<int>(std::int64_t{region.left} - targetX + target.Width() - 1);
  }
  const std::int64_t spanY = std::int64_t{region.bottom} - region.top + targetY;
  if (spanY >= target.Height()) {
    region.bottom = static_cast<int>(std::int64_t{region.top} - targetY + target.Height() - 1);
  }
  return region;
}

// Visits the cut region row by row, top to bottom and left to right, so that an overlapping copy
// within one image reads what it has already written, in that order.
template <typename CopyOne>
void ForEachRegionPixel(RasterImage& source, int left, int right, int rowA, int rowB,
                        RasterImage& target, int targetX, int targetY, CopyOne copyOne) {
  const Region region = CutRegion(source, left, right, rowA, rowB, target, targetX, targetY);
  for (int y = region.top; y <= region.bottom; ++y) {
    for (int x = region.left; x <= region.right; ++x) {
      copyOne(x, y, targetX + (x - region.left), targetY + (y - region.top));
    }
  }
}

bool HasKeyColour(const Pixel& pixel, const Pixel& key) {
  return pixel.red == key.red && pixel.green == key.green && pixel.blue == key.blue;
}

}  // namespace

void CopyPixel(RasterImage& source, int x, int y, RasterImage& target, int targetX, int targetY) {
  target.PixelAt(targetX, targetY) = source.PixelAt(x, y);
}

void CopyPixelKeyed(RasterImage& source, int x, int y, RasterImage& target, int targetX,
                    int targetY, const Pixel& key) {
  const Pixel& pixel = source.PixelAt(x, y);
  if (!HasKeyColour(pixel, key)) target.PixelAt(targetX, targetY) = pixel;
}

void CopyRegion(RasterImage& source, int left, int right, int rowA, int rowB, RasterImage& target,
                int targetX, int targetY) {
  ForEachRegionPixel(
      source, left, right, rowA, rowB, target, targetX, targetY,
      [&](int x, int y, int toX, int toY) { CopyPixel(source, x, y, target, toX, toY); });
}

void CopyRegionKeyed(RasterImage& source, int left, int right, int rowA, int rowB,
                     RasterImage& target, int targetX, int targetY, const Pixel& key) {
  ForEachRegionPixel(
      source, left, right, rowA, rowB, target, targetX, targetY,
      [&](int x, int y, int toX, int toY) { CopyPixelKeyed(source, x, y, target, toX, toY, key); });
}

}  // namespace bwshade
