// The block codec that matches the image's bit depth, for the load and the save.
#include "bmp/row_blocks.h"
#include "bwshade/raster_image.h"

namespace bwshade {

// The depth is tested once per block, not per row, and each indexed depth has its own template
// instantiation with the bit count as a compile-time constant.
void RasterImage::DecodeRowBlock(const std::uint8_t* rows, std::size_t rowLength, int rowCount,
                                 int bottomY) {
  switch (bitDepth) {
    case 1:
      return DecodeIndexedRows<1>(rows, rowLength, rowCount, bottomY);
    case 4:
      return DecodeIndexedRows<4>(rows, rowLength, rowCount, bottomY);
    case 8:
      return DecodeIndexedRows<8>(rows, rowLength, rowCount, bottomY);
    // Any depth other than 1, 4 or 8 lands here, so nothing in this switch rejects an unknown one.
    default:
      return DecodeDirectBlock(*this, rows, rowLength, rowCount, bottomY);
  }
}

// Keep these cases in step with DecodeRowBlock, so that a depth is saved by the counterpart of the
// routine that loads it.
void RasterImage::EncodeRowBlock(std::uint8_t* rows, std::size_t rowLength, int rowCount,
                                 int bottomY) const {
  switch (bitDepth) {
    case 1:
      return EncodeIndexedRows<1>(rows, rowLength, rowCount, bottomY);
    case 4:
      return EncodeIndexedRows<4>(rows, rowLength, rowCount, bottomY);
    case 8:
      return EncodeIndexedRows<8>(rows, rowLength, rowCount, bottomY);
    default:
      return EncodeDirectBlock(*this, rows, rowLength, rowCount, bottomY);
  }
}

}  // namespace bwshade
