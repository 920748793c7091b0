#include "bmp/row_dispatch.h"

namespace bwshade {

RowDecoder RowDecoderFor(int bitDepth) {
  switch (bitDepth) {
    case 1:
      return &RasterImage::DecodeRow1;
    case 4:
      return &RasterImage::DecodeRow4;
    case 8:
      return &RasterImage::DecodeRow8;
    case 24:
      return &RasterImage::DecodeRow24;
    case 32:
      return &RasterImage::DecodeRow32;
    default:
      return nullptr;
  }
}

RowEncoder RowEncoderFor(int bitDepth) {
  switch (bitDepth) {
    case 1:
      return &RasterImage::EncodeRow1;
    case 4:
      return &RasterImage::EncodeRow4;
    case 8:
      return &RasterImage::EncodeRow8;
    case 24:
      return &RasterImage::EncodeRow24;
    case 32:
      return &RasterImage::EncodeRow32;
    default:
      return nullptr;
  }
}

}  // namespace bwshade
