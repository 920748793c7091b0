// Dithering a whole image: its rows go through the row ditherer in file order, read and written
// in place in the column storage. A row's pixels lie in as many columns, but the next rows' lie
// beside them in the same cache lines, so the walk stays within the caches.
#include "bwshade/dither.h"

#include <cstdint>
#include <memory>
#include <new>

#include "bmp/bit_depths.h"
#include "utilities/dither_rows.h"

namespace bwshade {
namespace {

// Rewriting entry 0 with itself changes nothing and fails exactly when the image has no table
// (an indexed image whose table could not be allocated).
bool HoldsTable(RasterImage& image) { return image.SetPaletteEntry(0, image.PaletteEntry(0)); }

}  // namespace

bool Dither(RasterImage& image, const DitherOptions& options) {
  if (!IsIndexedDepth(image.BitDepth()) || !HoldsTable(image)) return false;
  Pixel table[256];
  const int entries = image.PaletteSize();
  for (int index = 0; index < entries; ++index) table[index] = image.PaletteEntry(index);
  const int width = image.Width();
  DitherRows ditherer(options, width, image.Height(), table, entries);
  const auto columnCount = static_cast<std::size_t>(width);
  const std::unique_ptr<Pixel*[]> columns(new (std::nothrow) Pixel*[columnCount]);
  const std::unique_ptr<std::uint8_t[]> indices(new (std::nothrow) std::uint8_t[columnCount]);
  if (!ditherer.IsReady() || columns == nullptr || indices == nullptr) return false;
  for (std::size_t x = 0; x < columnCount; ++x) {
    columns[x] = image.ColumnPixels(static_cast<int>(x));
  }
  for (int y = image.Height() - 1; y >= 0; --y) {
    ditherer.DitherColumnsRow(columns.get(), y, indices.get());
  }
  return true;
}

bool Dither(RasterImage& image, DitherMethod method) {
  return Dither(image, DitherOptions{method});
}

}  // namespace bwshade
