// The strict reading, field by field and strictly forward:
//
//   offset  size  field              checked
//   0       2     bfType             "BM", else the file is no BMP
//   2..13         bfSize, bfReserved1/2, bfOffBits (where the pixel rows start, signed)
//   14      40    the info header    compression 0, or 3 at 16 bits; 1, 4, 8, 16, 24 or 32 bits;
//                                    width and height positive and within the size limit
//   14 + biSize   at 1, 4, 8 bits: colour table, (bfOffBits - 14 - biSize) / 4 entries at most
//                 (from 54 when biSize <= 40)
//   54      12    at 16 bits with compression 3: red, green, blue masks (low 16 bits of each)
//   bfOffBits     rows bottom row first, each padded to a multiple of 4 bytes
//
// The quirks of the first version, kept:
//  - the info header is always the 40 bytes at 14, read as Windows fields whatever biSize says
//    (a 12-byte OS/2 header is read as if it were 40 bytes long); biSize only moves the table;
//  - the signature is judged once two bytes arrived: an empty or one-byte file is a short one;
//  - a header cut by the end of the data leaves the fields that did not arrive whole at their
//    defaults, and the report carries the size, bit count and compression as far as they came;
//  - bfOffBits is signed: an offset of 2^31 or more reads no table entry and skips no gap;
//  - the masks are read at 54, their low 16 bits only; a mask that does not arrive keeps 5-5-5;
//  - a table entry that does not arrive whole keeps its standard colour, entries past the
//    offset's room are white with alpha 0.
#include "bmp/strict_headers.h"

#include <algorithm>

#include "bmp/bit_depths.h"
#include "bmp/header_fields.h"
#include "bmp/row_layout.h"
#include "bmp/standard_palettes.h"
#include "bwshade/image_limits.h"

namespace bwshade {
namespace {

constexpr std::uint32_t kMaskBytes = 12;

// Older tools put the colour table right after a 40-byte header; longer headers (108 and 124
// bytes) are followed by their table, so reading from offset 54 would take header bytes as colours.
std::int64_t ColourTableOffset(const InfoHeader& infoHeader) {
  return infoHeader.biSize > kInfoHeaderBytes ? kFileHeaderBytes + std::int64_t{infoHeader.biSize}
                                              : kHeadersBytes;
}

std::int64_t PixelArrayOffset(const FileHeader& fileHeader) {
  return static_cast<std::int32_t>(fileHeader.bfOffBits);
}

// Reads a 4-byte mask field of which only the low 16 bits count; a failed read keeps the default.
void ReadMask16(ByteSource& source, std::uint32_t& mask) {
  std::uint8_t bytes[2];
  if (ReadChecked(source, bytes, 2, 1)) mask = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8);
  ReadChecked(source, bytes, 2, 1);
}

}  // namespace

LoadOutcome JudgeStrictHeaders(const FileHeader& fileHeader, const InfoHeader& infoHeader) {
  if (fileHeader.bfType != kBmpSignature) return LoadOutcome::kNotBmp;
  const bool compressionAccepted =
      infoHeader.biCompression == kCompressionRgb ||
      (infoHeader.biCompression == kCompressionBitfields && infoHeader.biBitCount == 16);
  if (!compressionAccepted) return LoadOutcome::kUnsupportedCompression;
  if (!IsSupportedDepth(infoHeader.biBitCount)) return LoadOutcome::kUnsupportedBitCount;
  if (infoHeader.biWidth <= 0 || infoHeader.biHeight <= 0) return LoadOutcome::kBadDimensions;
  if (!IsStorableSize(infoHeader.biWidth, infoHeader.biHeight) ||
      RowLength(infoHeader.biBitCount, infoHeader.biWidth) == 0) {
    return LoadOutcome::kTooLarge;
  }
  return LoadOutcome::kLoaded;
}

LoadReport ReadStrictHeaders(ByteSource& source, BmpLayout& layout, bool& headersComplete) {
  LoadReport report;
  headersComplete = false;
  std::uint8_t fileBytes[kFileHeaderBytes];
  std::size_t fileArrived = 0;
  if (!ReadFileHeaderBytes(source, fileBytes, fileArrived)) {
    report.outcome = LoadOutcome::kNotBmp;
    return report;
  }
  std::uint8_t infoBytes[kInfoHeaderBytes];
  const std::size_t infoArrived =
      fileArrived == kFileHeaderBytes ? source.Read(infoBytes, sizeof infoBytes) : 0;
  FileHeader& fileHeader = layout.fileHeader;
  InfoHeader& infoHeader = layout.infoHeader;
  ParseFileHeader(fileBytes, fileArrived, fileHeader);
  ParseInfoHeader(HeaderKind::kWindows, infoBytes, infoArrived, infoHeader);
  report.headerSize = infoHeader.biSize;
  report.bitCount = infoHeader.biBitCount;
  report.compression = infoHeader.biCompression;
  if (infoArrived < kInfoHeaderBytes) {
    // A read that failed (a directory, an I/O error) is no short file.
    report.systemError = source.Error();
    report.outcome =
        report.systemError != 0 ? LoadOutcome::kCannotOpen : LoadOutcome::kTruncatedHeader;
    return report;
  }
  headersComplete = true;
  layout.xResolution = infoHeader.biXPelsPerMeter;
  layout.yResolution = infoHeader.biYPelsPerMeter;
  report.outcome = JudgeStrictHeaders(fileHeader, infoHeader);
  if (report.outcome != LoadOutcome::kLoaded) return report;
  layout.bitDepth = infoHeader.biBitCount;
  layout.width = infoHeader.biWidth;
  layout.height = infoHeader.biHeight;
  layout.rowFormat = FormatOfDepth(layout.bitDepth);
  layout.rowLength = RowLength(layout.bitDepth, layout.width);
  report.rowsExpected = layout.height;
  return report;
}

void ReadStrictTableAndMasks(ByteSource& source, BmpLayout& layout) {
  const InfoHeader& infoHeader = layout.infoHeader;
  const std::int64_t pixelOffset = PixelArrayOffset(layout.fileHeader);
  std::int64_t gap = pixelOffset - kHeadersBytes;
  if (IsIndexedDepth(layout.bitDepth)) {
    const int tableSize = IntegerPower(2, layout.bitDepth);
    const std::int64_t tableOffset = ColourTableOffset(infoHeader);
    SkipForward(source, tableOffset - kHeadersBytes);
    const auto entriesInFile =
        static_cast<int>(std::clamp<std::int64_t>((pixelOffset - tableOffset) / 4, 0, tableSize));
    // An entry that cannot be read in full keeps its standard colour: a short read may have
    // delivered part of it, so it is read aside first.
    FillStandardTable(layout.bitDepth, layout.palette);
    for (int i = 0; i < entriesInFile; ++i) {
      Pixel entry;
      if (ReadChecked(source, &entry, 4, 1)) layout.palette[i] = entry;
    }
    std::fill(layout.palette + entriesInFile, layout.palette + tableSize, kUnreadPixel);
    gap = pixelOffset - tableOffset - 4 * std::int64_t{tableSize};
  } else if (layout.bitDepth == 16) {
    layout.masks = ChannelMasks{0x7C00, 0x03E0, 0x001F, 0};
    if (infoHeader.biCompression == kCompressionBitfields) {
      ReadMask16(source, layout.masks.red);
      ReadMask16(source, layout.masks.green);
      ReadMask16(source, layout.masks.blue);
      gap -= kMaskBytes;
    }
  }
  SkipForward(source, std::max<std::int64_t>(gap, 0));
}

}  // namespace bwshade
