// Dithering a whole image: its rows, gathered a block at a time from the column storage, go
// through the row ditherer in file order and back.
#include "bwshade/dither.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "bmp/bit_depths.h"
#include "bmp/size_arithmetic.h"
#include "image/column_rows.h"
#include "utilities/dither_rows.h"

namespace bwshade {
namespace {

// Rows moved between the columns and the ditherer at a time: enough for the column walk to pay.
constexpr int kBlockRows = 16;

// Rewriting entry 0 with itself changes nothing and fails exactly when the image has no table
// (an indexed image whose table could not be allocated).
bool HoldsTable(RasterImage& image) { return image.SetPaletteEntry(0, image.PaletteEntry(0)); }

}  // namespace

bool Dither(RasterImage& image, DitherMethod method) {
  if (!IsIndexedDepth(image.BitDepth()) || !HoldsTable(image)) return false;
  Pixel table[256];
  const int entries = image.PaletteSize();
  for (int index = 0; index < entries; ++index) table[index] = image.PaletteEntry(index);
  const int width = image.Width();
  DitherRows ditherer(method, width, image.Height(), table, entries);
  const int blockRows = std::min(kBlockRows, image.Height());
  std::size_t blockPixels = 0;
  if (!ditherer.IsReady() || !MultiplySizes(static_cast<std::size_t>(width),
                                            static_cast<std::size_t>(blockRows), blockPixels)) {
    return false;
  }
  const std::unique_ptr<Pixel[]> block(new (std::nothrow) Pixel[blockPixels]);
  const std::unique_ptr<std::uint8_t[]> indices(new (std::nothrow)
                                                    std::uint8_t[static_cast<std::size_t>(width)]);
  if (block == nullptr || indices == nullptr) return false;
  for (int y = image.Height() - 1; y >= 0;) {
    const int count = std::min(blockRows, y + 1);
    GatherRows(image, block.get(), count, y, -1);
    for (int r = 0; r < count; ++r) {
      ditherer.DitherRow(RowAt(block.get(), static_cast<std::size_t>(width), r), y - r,
                         indices.get());
    }
    StoreRows(image, block.get(), count, y, -1);
    y -= count;
  }
  return true;
}

}  // namespace bwshade
