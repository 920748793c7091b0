#include "bmp/bmp_writer.h"

#include <algorithm>
#include <iterator>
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

// Adds rows first to end - 1 to the spans, merging it with every span it touches or overlaps.
void AddSpan(std::map<int, int>& spans, int first, int end) {
  auto next = spans.upper_bound(first);
  if (next != spans.begin() && std::prev(next)->second >= first) {
    --next;
    first = next->first;
  }
  while (next != spans.end() && next->first <= end) {
    end = std::max(end, next->second);
    next = spans.erase(next);
  }
  spans.emplace(first, end);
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
  // Zeroed once: the encoders write only data bytes, so the row fill reaches the file as zeros.
  block.reset(new (std::nothrow) std::uint8_t[blockBytes]());
  if (block == nullptr) return false;

  pixelOffset = kHeadersBytes + tableBytes;
  FileHeader fileHeader;
  fileHeader.bfOffBits = pixelOffset;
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
  intact = complete;
  return complete;
}

bool BmpWriter::SeekToRow(int fileRow) {
  if (fileRow == sinkRow) return true;
  const std::uint64_t offset =
      pixelOffset + std::uint64_t{rowLength} * static_cast<std::uint64_t>(fileRow);
  intact = sink.Seek(offset);
  if (intact) sinkRow = fileRow;
  return intact;
}

bool BmpWriter::FitsPicture(int fileRow, int rowCount) const {
  return block != nullptr && intact && fileRow >= 0 && rowCount >= 0 &&
         rowCount <= format.height - fileRow;
}

bool BmpWriter::RecordRows(bool written, int fileRow, int rowCount) {
  if (written && rowCount > 0) {
    try {
      AddSpan(writtenSpans, fileRow, fileRow + rowCount);
    } catch (const std::bad_alloc&) {
      written = false;
    }
  }
  intact = written;
  if (written) sinkRow = fileRow + rowCount;
  return written;
}

bool BmpWriter::WriteStoredRows(const std::uint8_t* rows, int rowCount) {
  if (!FitsPicture(sinkRow, rowCount)) return false;
  return RecordRows(sink.Write(rows, RowsLength(rowLength, rowCount)), sinkRow, rowCount);
}

bool BmpWriter::WriteRows(const Pixel* rows, int rowCount) {
  return WriteRowsAt(sinkRow, rows, rowCount);
}

bool BmpWriter::WriteRowsAt(int fileRow, const Pixel* rows, int rowCount) {
  if (!FitsPicture(fileRow, rowCount) || !SeekToRow(fileRow)) return false;
  const auto width = static_cast<std::size_t>(format.width);
  bool written = true;
  for (int done = 0; done < rowCount && written;) {
    const int count = std::min(rowsPerWrite, rowCount - done);
    for (int i = 0; i < count; ++i) {
      EncodeRow(format, RowAt(rows, width, done + i), RowAt(block.get(), rowLength, i));
    }
    written = sink.Write(block.get(), RowsLength(rowLength, count));
    done += count;
  }
  return RecordRows(written, fileRow, rowCount);
}

bool BmpWriter::Finish() {
  const bool everyRow = writtenSpans.size() == 1 && writtenSpans.begin()->first == 0 &&
                        writtenSpans.begin()->second == format.height;
  return intact && everyRow && SeekToRow(format.height);
}

}  // namespace bwshade
