// Rows of 1, 4 and 8 bits per pixel: colour-table indices packed most significant bits first.
#include <algorithm>
#include <cstdint>

#include "bmp/nearest_colour_cache.h"
#include "bmp/row_blocks.h"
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

}  // namespace

template <int kBits>
void RasterImage::DecodeIndexedRows(const std::uint8_t* rows, std::size_t rowLength, int rowCount,
                                    int bottomY) {
  constexpr int kIndexCount = 1 << kBits;
  // Indices the table does not hold read as white, exactly as PaletteEntry gives them.
  Pixel colours[kIndexCount];
  for (int index = 0; index < kIndexCount; ++index) colours[index] = PaletteEntry(index);
  const auto decode = [&colours](Pixel& pixel, const std::uint8_t* row, int x) {
    pixel = colours[(row[x / kPixelsPerByte<kBits>] >> ShiftOf<kBits>(x)) & (kIndexCount - 1)];
  };
  WalkRowBlock(*this, 0, width, rows, rowLength, rowCount, bottomY, decode);
}

template <int kBits>
void RasterImage::EncodeIndexedRows(std::uint8_t* rows, std::size_t rowLength, int rowCount,
                                    int bottomY) const {
  PrepareNearestColourCache();
  // Indices are summed by place weight and cut to 8 bits, so an index wider than the depth
  // (a deeper table under a shallower encoder) spills into its neighbours' bits. A byte's first
  // pixel is met first, so it starts the sum.
  const auto encode = [this](const Pixel& pixel, std::uint8_t* row, int x) {
    const unsigned placed = unsigned{CachedNearestPaletteIndex(pixel)} << ShiftOf<kBits>(x);
    std::uint8_t& byte = row[x / kPixelsPerByte<kBits>];
    byte = static_cast<std::uint8_t>(x % kPixelsPerByte<kBits> == 0 ? placed : byte + placed);
  };
  WalkRowBlock(*this, 0, width, rows, rowLength, rowCount, bottomY, encode);
}

template void RasterImage::DecodeIndexedRows<1>(const std::uint8_t*, std::size_t, int, int);
template void RasterImage::DecodeIndexedRows<4>(const std::uint8_t*, std::size_t, int, int);
template void RasterImage::DecodeIndexedRows<8>(const std::uint8_t*, std::size_t, int, int);
template void RasterImage::EncodeIndexedRows<1>(std::uint8_t*, std::size_t, int, int) const;
template void RasterImage::EncodeIndexedRows<4>(std::uint8_t*, std::size_t, int, int) const;
template void RasterImage::EncodeIndexedRows<8>(std::uint8_t*, std::size_t, int, int) const;

template <int kBits>
bool RasterImage::DecodeIndexedRow(const std::uint8_t* row, int length, int y) {
  if (!RowFits<kBits>(width, length)) return false;
  // A row beyond the image lands on the nearest one, as PixelAt places it.
  DecodeIndexedRows<kBits>(row, static_cast<std::size_t>(length), 1, std::clamp(y, 0, height - 1));
  return true;
}

template <int kBits>
bool RasterImage::EncodeIndexedRow(std::uint8_t* row, int length, int y) const {
  if (!RowFits<kBits>(width, length)) return false;
  EncodeIndexedRows<kBits>(row, static_cast<std::size_t>(length), 1, y);
  return true;
}

bool RasterImage::DecodeRow1(const std::uint8_t* row, int length, int y) {
  return DecodeIndexedRow<1>(row, length, y);
}
bool RasterImage::DecodeRow4(const std::uint8_t* row, int length, int y) {
  return DecodeIndexedRow<4>(row, length, y);
}
bool RasterImage::DecodeRow8(const std::uint8_t* row, int length, int y) {
  return DecodeIndexedRow<8>(row, length, y);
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
