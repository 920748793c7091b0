// What the one header validator learns of a BMP file: everything the row codecs need to turn its
// pixel data into pixel rows.
#ifndef BWSHADE_BMP_BMP_LAYOUT_H
#define BWSHADE_BMP_BMP_LAYOUT_H

#include <cstddef>
#include <cstdint>

#include "bwshade/bmp_format.h"
#include "bwshade/pixel.h"

namespace bwshade {

// What the colour-table entries and pixels that a file does not hold become.
constexpr Pixel kUnreadPixel{255, 255, 255, 0};

// How one row of the pixel data is stored.
enum class RowFormat {
  kIndexed1,  // colour-table indices, most significant bits first
  kIndexed2,  // the four-colour rows of Windows CE, read into a 4-bit image
  kIndexed4,
  kIndexed8,  // also the expanded rows of RLE8 and RLE4 data
  kWords16,   // 16-bit words through masks, channels kept to 5 bits and scaled by 8
  kBytes24,   // blue, green, red
  kBytes32,   // blue, green, red, alpha
  kMasked32,  // 32-bit words through any contiguous masks
};

// The format of plain rows at a bit depth, colour masks aside.
inline RowFormat FormatOfDepth(int bitDepth) {
  switch (bitDepth) {
    case 1:
      return RowFormat::kIndexed1;
    case 2:
      return RowFormat::kIndexed2;
    case 4:
      return RowFormat::kIndexed4;
    case 8:
      return RowFormat::kIndexed8;
    case 16:
      return RowFormat::kWords16;
    case 24:
      return RowFormat::kBytes24;
    default:
      return RowFormat::kBytes32;
  }
}

// Channel masks of 16- and 32-bit bit fields; alpha 0 where the file has none.
struct ChannelMasks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  std::uint32_t alpha = 0;
};

// How the rows follow each other in the data.
enum class RowCoding {
  kPlain,  // rowLength bytes a row
  kRle8,   // run-length coded 8-bit indices
  kRle4,   // run-length coded 4-bit indices
  kRle24,  // OS/2 run-length coded blue, green, red pixels
};

struct BmpLayout {
  FileHeader fileHeader;
  InfoHeader infoHeader;
  int bitDepth = 24;  // the depth the image takes: 1, 4, 8, 16, 24 or 32
  int width = 1;
  int height = 1;  // always positive; topDown says the row order
  bool topDown = false;
  RowFormat rowFormat = RowFormat::kBytes24;
  RowCoding rowCoding = RowCoding::kPlain;
  std::size_t rowLength = 0;  // bytes of one stored row (of one expanded row of indices for RLE)
  // At 1, 4 and 8 bits the colour table as the image takes it: 2^bitDepth entries, those the file
  // does not hold white with alpha 0 (strict) or as the dialect fills them.
  Pixel palette[256] = {};
  ChannelMasks masks;
  std::int32_t xResolution = 0;
  std::int32_t yResolution = 0;
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_BMP_LAYOUT_H
