#include "bmp/row_dispatch.h"

namespace bwshade {
namespace {

struct RowRoutines {
  int bitDepth;
  RowDecoder decode;
  RowEncoder encode;
};

constexpr RowRoutines kRowRoutines[] = {
    {1, &RasterImage::DecodeRow1, &RasterImage::EncodeRow1},
    {4, &RasterImage::DecodeRow4, &RasterImage::EncodeRow4},
    {8, &RasterImage::DecodeRow8, &RasterImage::EncodeRow8},
    {24, &RasterImage::DecodeRow24, &RasterImage::EncodeRow24},
    {32, &RasterImage::DecodeRow32, &RasterImage::EncodeRow32},
};

const RowRoutines* RoutinesFor(int bitDepth) {
  for (const RowRoutines& routines : kRowRoutines) {
    if (routines.bitDepth == bitDepth) return &routines;
  }
  return nullptr;
}

}  // namespace

RowDecoder RowDecoderFor(int bitDepth) {
  const RowRoutines* routines = RoutinesFor(bitDepth);
  return routines != nullptr ? routines->decode : nullptr;
}

RowEncoder RowEncoderFor(int bitDepth) {
  const RowRoutines* routines = RoutinesFor(bitDepth);
  return routines != nullptr ? routines->encode : nullptr;
}

}  // namespace bwshade
