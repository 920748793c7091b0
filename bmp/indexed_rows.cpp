// Rows of 1, 4 and 8 bits per pixel: colour-table indices packed most significant bits first.
#include <cstdint>

#include "bwshade/raster_image.h"

namespace bwshade {
namespace {

template <int kBits>
constexpr int kPixelsPerByte = 8 / kBits;

template <int kBits>
bool RowFits(int width, int length) {
  return std::int64_t{kPixelsPerByte<kBits>} * length >= width;
}

// The shift that brings pixel x's index to the low bits of its byte.
template <int kBits>
int ShiftOf(int x) {
  return (kPixelsPerByte<kBits> - 1 - x % kPixelsPerByte<kBits>)*kBits;
}

template <int kBits>
bool DecodeIndexed(RasterImage& image, const std::uint8_t* row, int length, int y) {
  if (!RowFits<kBits>(image.Width(), length)) return false;
  constexpr int kIndexCount = 1 << kBits;
  // Indices the table does not hold read as white, exactly as PaletteEntry gives them.
  Pixel colours[kIndexCount];
  for (int index = 0; index < kIndexCount; ++index) colours[index] = image.PaletteEntry(index);
  for (int x = 0; x < image.Width(); ++x) {
    const int index = (row[x / kPixelsPerByte<kBits>] >> ShiftOf<kBits>(x)) & (kIndexCount - 1);
    image.PixelAt(x, y) = colours[index];
  }
  return true;
}

}  // namespace

template <int kBits>
bool RasterImage::EncodeIndexedRow(std::uint8_t* row, int length, int y) const {
  if (!RowFits<kBits>(width, length)) return false;
  PrepareNearestColourCache();
  unsigned byte = 0;
  for (int x = 0; x < width; ++x) {
    // Indices are summed by place weight and cut to 8 bits, so an index wider than the depth
    // (a deeper table under a shallower encoder) spills into its neighbours' bits.
    byte += unsigned{CachedNearestPaletteIndex(columns[x][y])} << ShiftOf<kBits>(x);
    if (ShiftOf<kBits>(x) == 0 || x == width - 1) {
      row[x / kPixelsPerByte<kBits>] = static_cast<std::uint8_t>(byte);
      byte = 0;
    }
  }
  return true;
}

bool RasterImage::DecodeRow1(const std::uint8_t* row, int length, int y) {
  return DecodeIndexed<1>(*this, row, length, y);
}
bool RasterImage::DecodeRow4(const std::uint8_t* row, int length, int y) {
  return DecodeIndexed<4>(*this, row, length, y);
}
bool RasterImage::DecodeRow8(const std::uint8_t* row, int length, int y) {
  return DecodeIndexed<8>(*this, row, length, y);
}
bool RasterImage::EncodeRow1(std::uint8_t* row, int length, int y) const {
  return EncodeIndexedRow<1>(row, length, y);
}
bool RasterImage::EncodeRow4(std::uint8_t* row, int length, int y) const {
  return EncodeIndexedRow<4>(row, length, y);
}
bool RasterImage::EncodeRow8(std::uint8_t* row, int length, int y) const {
  return EncodeIndexedRow<8>(row, length, y);
}

}  // namespace bwshade
