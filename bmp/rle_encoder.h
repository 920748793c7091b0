// Run-length coding of colour-table indices into RLE8 or RLE4 codes, one row at a time.
//
// A run of equal indices (at RLE4, of two alternating indices) becomes one encoded run; the rest
// goes into absolute runs, padded to 16 bits. A run breaks an absolute run only when it is long
// enough to pay for the break (6 pixels at RLE8, 12 at RLE4), so a row that does not compress
// takes at most MaxRleRowBytes: the uncompressed data bytes, 2 more per 252 pixels and 6.
//
// RLE4 absolute runs are always of even length, since Pillow 9 reads an odd one a pixel short:
// one that a run ends takes that run's first pixel (free: it fills the pad nibble), and one that
// ends the row leaves its last pixel to a run of 1. That run costs at most 2 bytes a row, which
// the bound holds: RLE4's uncompressed data bytes are half its pixels.
#ifndef BWSHADE_BMP_RLE_ENCODER_H
#define BWSHADE_BMP_RLE_ENCODER_H

#include <cstddef>
#include <cstdint>

#include "bmp/bmp_layout.h"

namespace bwshade {

// The second bytes of the escapes that end a row and the picture.
constexpr std::uint8_t kRleEndOfLine = 0;
constexpr std::uint8_t kRleEndOfBitmap = 1;

// The most bytes that EncodeRleRow writes for a row of width pixels (width >= 1).
std::size_t MaxRleRowBytes(int width);

// Writes the codes of width indices (one a byte; below 16 for kRle4), then an end of line, into
// codes (MaxRleRowBytes(width) bytes), and returns how many bytes it wrote.
std::size_t EncodeRleRow(RowCoding coding, const std::uint8_t* indices, int width,
                         std::uint8_t* codes);

}  // namespace bwshade

#endif  // BWSHADE_BMP_RLE_ENCODER_H
