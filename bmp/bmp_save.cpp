// SaveToFile: both headers, the colour table or masks, then the rows bottom-up. Every write is
// checked, so a full disk or a failed close is reported instead of a damaged file passing as saved.
#include <algorithm>
#include <cstdint>

#include "bmp/file_stream.h"
#include "bmp/header_fields.h"
#include "bmp/row_blocks.h"
#include "bmp/row_layout.h"
#include "bwshade/raster_image.h"
#include "image/bit_depths.h"
#include "image/size_arithmetic.h"

namespace bwshade {
namespace {

constexpr std::uint32_t kMaskBytes = 12;

// The bytes between the headers and the pixels: 8 at 1 bit, 64 at 4 bits, 1024 at 8 bits, and the
// three masks at 16 bits.
std::uint32_t TableBytes(int bitDepth) {
  if (IsIndexedDepth(bitDepth)) {
    return 4 * static_cast<std::uint32_t>(IntegerPower(2, bitDepth));
  }
  return bitDepth == 16 ? kMaskBytes : 0;
}

std::int32_t ResolutionToWrite(int resolution) {
  return resolution == 0 ? kDefaultPixelsPerMetre : resolution;
}

}  // namespace

bool RasterImage::SaveToFile(const char* path) {
  FileStream stream(path, "wb");
  if (!stream.IsOpen()) return false;
  const bool written = SaveOpenFile(stream.Get());
  // Close stands first so that && cannot skip it: the file is closed after a failed write too, and
  // either failure makes the result false.
  return stream.Close() && written;
}

bool RasterImage::SaveOpenFile(std::FILE* file) {
  const std::size_t rowLength = RowLength(bitDepth, width);
  std::size_t pixelBytes = 0;
  const std::uint32_t tableBytes = TableBytes(bitDepth);
  // The limit is subtracted instead of adding to pixelBytes, which could wrap; once it holds,
  // bfSize below fits its 32 bits.
  if (rowLength == 0 || !MultiplySizes(rowLength, static_cast<std::size_t>(height), pixelBytes) ||
      pixelBytes > UINT32_MAX - kHeadersBytes - tableBytes) {
    return false;
  }

  FileHeader fileHeader;
  fileHeader.bfOffBits = kHeadersBytes + tableBytes;
  fileHeader.bfSize = fileHeader.bfOffBits + static_cast<std::uint32_t>(pixelBytes);
  InfoHeader infoHeader;
  infoHeader.biSize = kInfoHeaderBytes;
  infoHeader.biWidth = width;
  infoHeader.biHeight = height;
  infoHeader.biBitCount = static_cast<std::uint16_t>(bitDepth);
  infoHeader.biCompression = bitDepth == 16 ? kCompressionBitfields : kCompressionRgb;
  infoHeader.biSizeImage = static_cast<std::uint32_t>(pixelBytes);
  infoHeader.biXPelsPerMeter = ResolutionToWrite(xResolution);
  infoHeader.biYPelsPerMeter = ResolutionToWrite(yResolution);
  bool complete = WriteFileHeader(file, fileHeader);
  // Each write stands before && complete, so it runs even after a failure, while complete keeps
  // that failure to the end.
  complete = WriteInfoHeader(file, infoHeader) && complete;

  if (IsIndexedDepth(bitDepth)) {
    // An indexed image without a palette gets one here, before WriteColourTable reads it; this is
    // why saving is not const.
    if (palette == nullptr && !InstallPalette()) return false;
    complete = WriteColourTable(file) && complete;
  }
  if (bitDepth == 16) return WritePixels16(file) && complete;
  return WritePixelRows(file, rowLength) && complete;
}

bool RasterImage::WriteColourTable(std::FILE* file) const {
  const auto entries = static_cast<std::size_t>(PaletteSize());
  // The entries go out as they lie in memory, so Pixel has to keep the four bytes and the order of
  // a file's table entry, as TableBytes counts them.
  return std::fwrite(palette, sizeof(Pixel), entries, file) == entries;
}

bool RasterImage::WritePixelRows(std::FILE* file, std::size_t rowLength) const {
  // WriteRowBlocks decides how many rows go in a block; the callback only encodes the rowCount
  // rows from bottomY into the buffer it is handed.
  return WriteRowBlocks(file, rowLength, height,
                        [this, rowLength](std::uint8_t* rows, int rowCount, int bottomY) {
                          EncodeRowBlock(rows, rowLength, rowCount, bottomY);
                        });
}

}  // namespace bwshade
