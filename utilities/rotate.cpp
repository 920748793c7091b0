// Pixels are held column by column, so a quarter turn makes each source row a target column: the
// rows are gathered straight into the turned picture's storage, in tiles, by the codec's
// transposes. A half turn reverses the storage in place.
#include "bwshade/rotate.h"

#include <algorithm>
#include <cstddef>

#include "image/column_rows.h"
#include "image/storage_access.h"

namespace bwshade {
namespace {

Pixel* StorageEnd(RasterImage& image) {
  return image.ColumnPixels(0) +
         static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height());
}

// Clockwise, target column x is source row height - 1 - x; anticlockwise, source row x read from
// its end.
bool TurnQuarter(RasterImage& image, bool clockwise) {
  const int width = image.Width();
  const int height = image.Height();
  RasterImage turned;
  if (!ImageStorageAccess::ReallocateUnpainted(turned, height, width)) return false;
  GatherRows(image, turned.ColumnPixels(0), height, clockwise ? height - 1 : 0, clockwise ? -1 : 1);
  if (!clockwise) {
    for (int x = 0; x < height; ++x)
      std::reverse(turned.ColumnPixels(x), turned.ColumnPixels(x) + width);
  }
  ImageStorageAccess::ExchangePixels(image, turned);
  ImageStorageAccess::SwapResolutions(image);
  return true;
}

}  // namespace

bool Rotate(RasterImage& image, int quarterTurns) {
  switch ((quarterTurns % 4 + 4) % 4) {
    case 1:
      return TurnQuarter(image, true);
    case 2:
      std::reverse(image.ColumnPixels(0), StorageEnd(image));
      return true;
    case 3:
      return TurnQuarter(image, false);
    default:
      return true;
  }
}

}  // namespace bwshade
