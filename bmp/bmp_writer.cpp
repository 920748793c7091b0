#include "bmp/bmp_writer.h"

#include <algorithm>
#include <new>

#include "bmp/bit_depths.h"
#include "bmp/header_fields.h"
#include "bmp/row_codecs.h"
#include "bmp/row_layout.h"
#include "bmp/size_arithmetic.h"
#include "bwshade/image_limits.h"

namespace bwshade {
namespace {

constexpr int kMaxRowsPerWrite = 64;
constexpr std::uint32_t kMaskBytes = 12;

std::uint32_t TableBytes(int bitDepth) {
  if (IsIndexedDepth(bitDepth)) return 4 * static_cast<std::uint32_t>(IntegerPower(2, bitDepth));
  return bitDepth == 16 ? kMaskBytes : 0;
}

std::int32_t ResolutionToWrite(std::int32_t resolution) {
  return resolution == 0 ? kDefaultPixelsPerMetre : resolution;
}

void EncodeRow(const BmpPictureFormat& format, const Pixel* pixels, std::uint8_t* bytes) {
  switch (format.bitDepth) {
    case 16:
      return EncodeWords16Row(pixels, format.width, bytes);
    case 24:
      return EncodeBytes24Row(pixels, format.width, bytes);
    case 32:
      return EncodeBytes32Row(pixels, format.width, bytes);
    default:
      return EncodeIndexedRow(format.bitDepth, pixels, format.width, format.palette,
                              IntegerPower(2, format.bitDepth), bytes);
  }
}

std::size_t DataBytes(int bitDepth, int width) {
  return (static_cast<std::size_t>(bitDepth) * static_cast<std::size_t>(width) + 7) / 8;
}

// Only the fill is zeroed, once, so that it reaches the file as zeros: the encoders write every
// data byte, and clearing the whole block would touch each of its pages for nothing.
void ZeroRowFill(std::uint8_t* rows, std::size_t rowLength, std::size_t dataBytes, int count) {
  for (int i = 0; i < count; ++i) {
    std::fill(RowAt(rows, rowLength, i) + dataBytes, RowAt(rows, rowLength, i + 1), 0);
  }
}

}  // namespace

BmpWriter::BmpWriter(ByteSink& sink, const BmpPictureFormat& format, std::size_t bufferBytes)
    : format(format),
      sink(sink),
      bufferBytes(bufferBytes),
      rowLength(RowLength(format.bitDepth, format.width)) {}

BmpWriter::~BmpWriter() = default;

bool BmpWriter::WriteHeaders() {
  std::size_t pixelBytes = 0;
  const std::uint32_t tableBytes = TableBytes(format.bitDepth);
  if (rowLength == 0 || format.height < 1 ||
      !MultiplySizes(rowLength, static_cast<std::size_t>(format.height), pixelBytes) ||
      pixelBytes > UINT32_MAX - kHeadersBytes - tableBytes) {
    return false;
  }
  rowsPerWrite = static_cast<int>(
      std::min<std::size_t>({std::max<std::size_t>(1, bufferBytes / rowLength), kMaxRowsPerWrite,
                             static_cast<std::size_t>(format.height)}));
  std::size_t blockBytes = 0;
  if (!MultiplySizes(rowLength, static_cast<std::size_t>(rowsPerWrite), blockBytes)) return false;
  block.reset(new (std::nothrow) std::uint8_t[blockBytes]);
  if (block == nullptr) return false;
  ZeroRowFill(block.get(), rowLength, DataBytes(format.bitDepth, format.width), rowsPerWrite);

  FileHeader fileHeader;
  fileHeader.bfOffBits = kHeadersBytes + tableBytes;
  fileHeader.bfSize = fileHeader.bfOffBits + static_cast<std::uint32_t>(pixelBytes);
  InfoHeader infoHeader;
  infoHeader.biSize = kInfoHeaderBytes;
  infoHeader.biWidth = format.width;
  infoHeader.biHeight = format.height;
  infoHeader.biBitCount = static_cast<std::uint16_t>(format.bitDepth);
  infoHeader.biCompression = format.bitDepth == 16 ? kCompressionBitfields : kCompressionRgb;
  infoHeader.biSizeImage = static_cast<std::uint32_t>(pixelBytes);
  infoHeader.biXPelsPerMeter = ResolutionToWrite(format.xResolution);
  infoHeader.biYPelsPerMeter = ResolutionToWrite(format.yResolution);
  bool complete = WriteFileHeader(sink, fileHeader);
  complete = WriteInfoHeader(sink, infoHeader) && complete;
  if (IsIndexedDepth(format.bitDepth)) {
    complete = sink.Write(format.palette, tableBytes) && complete;
  } else if (format.bitDepth == 16) {
    complete = WriteLittleEndian(sink, 0xF800, 4) && complete;
    complete = WriteLittleEndian(sink, 0x07E0, 4) && complete;
    complete = WriteLittleEndian(sink, 0x001F, 4) && complete;
  }
  return complete;
}

bool BmpWriter::WriteStoredRows(const std::uint8_t* rows, int rowCount) {
  return sink.Write(rows, RowsLength(rowLength, rowCount));
}

bool BmpWriter::WriteRows(const Pixel* rows, int rowCount) {
  const auto width = static_cast<std::size_t>(format.width);
  for (int done = 0; done < rowCount;) {
    const int count = std::min(rowsPerWrite, rowCount - done);
    for (int i = 0; i < count; ++i) {
      EncodeRow(format, RowAt(rows, width, done + i), RowAt(block.get(), rowLength, i));
    }
    if (!sink.Write(block.get(), RowsLength(rowLength, count))) return false;
    done += count;
  }
  return true;
}

}  // namespace bwshade
