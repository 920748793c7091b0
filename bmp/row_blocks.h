// Moving blocks of 24- and 32-bit pixel rows between file bytes and the image's columns.
//
// Pixels are stored column by column while files hold rows, so every row touches every column.
// Moving a block of rows at once lets each column take a run of pixels per visit, and walking the
// block in small tiles keeps both the rows and the columns being touched within the caches.
#ifndef BWSHADE_BMP_ROW_BLOCKS_H
#define BWSHADE_BMP_ROW_BLOCKS_H

#include <cstddef>
#include <cstdint>

#include "bwshade/raster_image.h"

namespace bwshade {

// How many rows of rowLength bytes one read or write of the load and the save moves.
int RowsPerBlock(std::size_t rowLength, int height);

// True at 24 and 32 bits, the depths DecodeRowBlock and EncodeRowBlock handle.
bool HasRowBlockCodec(int bitDepth);

// Decodes rowCount rows that stand rowLength bytes apart in file order (bottom row first): row i
// becomes image row bottomY - i. At 24 bits alpha keeps its value, and one byte after the last
// row's pixels is read (and ignored), so the buffer needs that byte.
void DecodeRowBlock(RasterImage& image, const std::uint8_t* rows, std::size_t rowLength,
                    int rowCount, int bottomY);
// Encodes image rows bottomY, bottomY - 1, ... into rowCount rows in file order; writes only the
// pixels' bytes, never the row fill.
void EncodeRowBlock(const RasterImage& image, std::uint8_t* rows, std::size_t rowLength,
                    int rowCount, int bottomY);

}  // namespace bwshade

#endif  // BWSHADE_BMP_ROW_BLOCKS_H
