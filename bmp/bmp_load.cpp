// LoadFromFile: headers, colour table, the gap before the pixel array, then the rows bottom-up.
#include <algorithm>
#include <memory>

#include "bmp/file_stream.h"
#include "bmp/header_fields.h"
#include "bmp/row_blocks.h"
#include "bmp/row_layout.h"
#include "bwshade/raster_image.h"
#include "image/bit_depths.h"

namespace bwshade {
namespace {

// Older tools put the colour table right after a 40-byte header; longer headers (108 and 124
// bytes) are followed by their table, so reading from offset 54 would take header bytes as colours.
std::int64_t ColourTableOffset(const InfoHeader& infoHeader) {
  return infoHeader.biSize > kInfoHeaderBytes ? kFileHeaderBytes + std::int64_t{infoHeader.biSize}
                                              : kHeadersBytes;
}

std::int64_t PixelArrayOffset(const FileHeader& fileHeader) {
  return static_cast<std::int32_t>(fileHeader.bfOffBits);
}

}  // namespace

void RasterImage::ResetAfterFailedLoad() {
  Resize(1, 1);
  ChangeBitDepth(1);
}

bool RasterImage::LoadFromFile(const char* path) {
  FileStream stream(path, "rb");
  if (!stream.IsOpen()) {
    ResetAfterFailedLoad();
    return false;
  }
  return LoadOpenFile(stream.Get());
}

bool RasterImage::LoadOpenFile(std::FILE* file) {
  FileHeader fileHeader;
  // An empty file keeps the default signature and so fails on the header reads, not here.
  const bool signatureRead = ReadSignature(file, fileHeader);
  if (fileHeader.bfType != kBmpSignature) return false;

  InfoHeader infoHeader;
  const bool fileHeaderRead = ReadFileHeaderAfterSignature(file, fileHeader);
  const bool infoHeaderRead = ReadInfoHeaderFields(file, infoHeader);
  if (!signatureRead || !fileHeaderRead || !infoHeaderRead) {
    ResetAfterFailedLoad();
    return false;
  }
  xResolution = infoHeader.biXPelsPerMeter;
  yResolution = infoHeader.biYPelsPerMeter;
  if (CheckHeaders(fileHeader, infoHeader) != HeaderVerdict::kAccepted ||
      !ChangeBitDepth(infoHeader.biBitCount) ||
      !Reallocate(infoHeader.biWidth, infoHeader.biHeight)) {
    ResetAfterFailedLoad();
    return false;
  }

  std::int64_t gap = PixelArrayOffset(fileHeader) - kHeadersBytes;
  if (IsIndexedDepth(bitDepth)) {
    const std::int64_t tableOffset = ColourTableOffset(infoHeader);
    SkipForward(file, tableOffset - kHeadersBytes);
    ReadColourTable(file, (PixelArrayOffset(fileHeader) - tableOffset) / 4);
    gap = PixelArrayOffset(fileHeader) - tableOffset - 4 * std::int64_t{PaletteSize()};
  } else if (bitDepth == 16 && infoHeader.biCompression == kCompressionBitfields) {
    gap -= 12;
  }
  gap = std::max<std::int64_t>(gap, 0);

  bool rowsRead = false;
  if (bitDepth == 16) {
    rowsRead = ReadPixels16(file, infoHeader.biCompression, gap);
  } else {
    SkipForward(file, gap);
    rowsRead = ReadPixelRows(file, RowLength(bitDepth, width));
  }
  // Only a row buffer that cannot be had fails here; rows cut short by the file still load.
  if (!rowsRead) ResetAfterFailedLoad();
  return rowsRead;
}

void RasterImage::ReadColourTable(std::FILE* file, std::int64_t entriesInFile) {
  const int tableSize = PaletteSize();
  const auto entriesRead = static_cast<int>(std::clamp<std::int64_t>(entriesInFile, 0, tableSize));
  // An entry that cannot be read in full keeps its standard colour: a short read may have
  // delivered part of it, so it is read aside first.
  for (int i = 0; i < entriesRead; ++i) {
    Pixel entry;
    if (ReadChecked(&entry, 4, 1, file)) palette[i] = entry;
  }
  for (int i = entriesRead; i < tableSize; ++i) SetPaletteEntry(i, Pixel{255, 255, 255, 0});
}

bool RasterImage::ReadPixelRows(std::FILE* file, std::size_t rowLength) {
  const std::unique_ptr<std::uint8_t[]> block = NewRowBlock(rowLength, height);
  if (block == nullptr) return false;
  const RowCut cut =
      ReadRowBlocks(file, block.get(), rowLength, height,
                    [this, rowLength](const std::uint8_t* rows, int rowCount, int bottomY) {
                      DecodeRowBlock(rows, rowLength, rowCount, bottomY);
                    });
  // A file cut short keeps the whole rows it holds; the rows above them are white.
  if (cut.y >= 0) FillFrom(*this, 0, cut.y, kUnreadPixel);
  return true;
}

}  // namespace bwshade
