#include "bmp/variant_headers.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "bmp/bit_depths.h"
#include "bmp/header_fields.h"
#include "bmp/header_kinds.h"
#include "bmp/masked_rows.h"
#include "bmp/row_layout.h"
#include "bwshade/image_limits.h"

namespace bwshade {
namespace {

// Windows CE's four colours, which the image holds at 4 bits.
constexpr int kTwoBits = 2;

constexpr int kMaskBytes = 4;
constexpr std::uint32_t kSizeFieldBytes = 4;

std::uint32_t Field32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

bool ReadExactly(ByteSource& source, void* buffer, std::size_t count) {
  return source.Read(buffer, count) == count;
}

// OS/2 2.x gives 3 and 4 to Huffman 1-D and RLE24; of these RLE24 is read. JPEG (4), PNG (5) and
// the rest are not read.
bool IsReadCompression(HeaderKind kind, std::uint32_t compression) {
  switch (compression) {
    case kCompressionRgb:
    case kCompressionRle8:
    case kCompressionRle4:
      return true;
    case kCompressionRle24:
      return kind == HeaderKind::kOs2V2;
    case kCompressionBitfields:
    case kCompressionAlphaBitfields:
      return kind == HeaderKind::kWindows;
    default:
      return false;
  }
}

bool FitsBitCount(std::uint32_t compression, int bitCount) {
  switch (compression) {
    case kCompressionRgb:
      return true;
    case kCompressionRle8:
      return bitCount == 8;
    case kCompressionRle4:
      return bitCount == 4;
    case kCompressionRle24:
      return bitCount == 24;
    default:
      return bitCount == 16 || bitCount == 32;
  }
}

int MasksInFile(std::uint32_t compression) {
  if (compression == kCompressionBitfields) return 3;
  return compression == kCompressionAlphaBitfields ? 4 : 0;
}

// Windows headers of 52 bytes and more hold the red, green and blue masks, of 56 and more alpha.
int MasksInHeader(HeaderKind kind, std::uint32_t headerSize) {
  if (kind != HeaderKind::kWindows || headerSize < 52) return 0;
  return headerSize < 56 ? 3 : 4;
}

// RLE4 rows are expanded to 8-bit indices, RLE24 rows to pixels; 32-bit bit fields go through
// their masks.
RowFormat FormatOf(int bitCount, std::uint32_t compression) {
  if (compression == kCompressionRle4) return RowFormat::kIndexed8;
  if (compression == kCompressionRle24) return RowFormat::kBytes32;
  if (bitCount == kTwoBits) return RowFormat::kIndexed2;
  if (bitCount == 32 && compression != kCompressionRgb) return RowFormat::kMasked32;
  return FormatOfDepth(bitCount);
}

RowCoding CodingOf(std::uint32_t compression) {
  switch (compression) {
    case kCompressionRle8:
      return RowCoding::kRle8;
    case kCompressionRle4:
      return RowCoding::kRle4;
    case kCompressionRle24:
      return RowCoding::kRle24;
    default:
      return RowCoding::kPlain;
  }
}

// At 16 bits every file goes by the strict 16-bit rule: the masks' low 16 bits, 5-5-5 without.
ChannelMasks Masks16(const std::uint32_t* fileMasks, std::uint32_t compression) {
  if (compression == kCompressionRgb) return ChannelMasks{0x7C00, 0x03E0, 0x001F, 0};
  return ChannelMasks{fileMasks[0] & 0xFFFF, fileMasks[1] & 0xFFFF, fileMasks[2] & 0xFFFF, 0};
}

class VariantHeaderReader {
 public:
  VariantHeaderReader(ByteSource& source, BmpLayout& layout, LoadReport& report)
      : source(source), layout(layout), report(report) {}

  LoadOutcome ReadHeaders(bool& headersComplete);

 private:
  LoadOutcome Judge();
  LoadOutcome ReadMasks();
  LoadOutcome ReadColourTable();
  void SkipToPixels();

  ByteSource& source;
  BmpLayout& layout;
  LoadReport& report;
  HeaderKind kind = HeaderKind::kUnknown;
  std::uint8_t headerBytes[kLongestHeaderBytes] = {};
  std::uint32_t fileMasks[4] = {};
  std::int64_t position = 0;  // bytes read so far
};

LoadOutcome VariantHeaderReader::ReadHeaders(bool& headersComplete) {
  headersComplete = false;
  std::uint8_t fileHeaderBytes[kFileHeaderBytes] = {};
  std::size_t arrived = 0;
  if (!ReadFileHeaderBytes(source, fileHeaderBytes, arrived)) return LoadOutcome::kNotBmp;
  if (arrived < sizeof fileHeaderBytes || !ReadExactly(source, headerBytes, kSizeFieldBytes)) {
    return LoadOutcome::kTruncatedHeader;
  }
  ParseFileHeader(fileHeaderBytes, arrived, layout.fileHeader);
  const std::uint32_t headerSize = Field32(headerBytes);
  report.headerSize = headerSize;
  kind = KindOf(headerSize);
  if (kind == HeaderKind::kUnknown) return LoadOutcome::kUnsupportedHeader;
  if (!ReadExactly(source, headerBytes + kSizeFieldBytes, headerSize - kSizeFieldBytes)) {
    return LoadOutcome::kTruncatedHeader;
  }
  position = kFileHeaderBytes + std::int64_t{headerSize};
  // A short OS/2 2.x header leaves out its last fields, which read as the zeros past its end.
  ParseInfoHeader(kind, headerBytes, sizeof headerBytes, layout.infoHeader);
  headersComplete = true;
  layout.xResolution = layout.infoHeader.biXPelsPerMeter;
  layout.yResolution = layout.infoHeader.biYPelsPerMeter;

  const LoadOutcome judged = Judge();
  if (judged != LoadOutcome::kLoaded) return judged;
  const LoadOutcome masksRead = ReadMasks();
  if (masksRead != LoadOutcome::kLoaded) return masksRead;
  const LoadOutcome tableRead = ReadColourTable();
  if (tableRead != LoadOutcome::kLoaded) return tableRead;
  SkipToPixels();
  return LoadOutcome::kLoaded;
}

LoadOutcome VariantHeaderReader::Judge() {
  const InfoHeader& header = layout.infoHeader;
  report.bitCount = header.biBitCount;
  report.compression = header.biCompression;
  if (!IsReadCompression(kind, header.biCompression)) return LoadOutcome::kUnsupportedCompression;
  if (!IsSupportedDepth(header.biBitCount) && header.biBitCount != kTwoBits) {
    return LoadOutcome::kUnsupportedBitCount;
  }
  if (!FitsBitCount(header.biCompression, header.biBitCount)) {
    return LoadOutcome::kUnsupportedCompression;
  }
  // A negative height means top-down rows; INT_MIN has no positive counterpart.
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT_MIN) {
    return LoadOutcome::kBadDimensions;
  }
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (!IsStorableSize(header.biWidth, height) ||
      RowLength(header.biBitCount, header.biWidth) == 0) {
    return LoadOutcome::kTooLarge;
  }
  layout.bitDepth = header.biBitCount == kTwoBits ? 4 : header.biBitCount;
  layout.width = header.biWidth;
  layout.height = height;
  layout.topDown = header.biHeight < 0;
  layout.rowFormat = FormatOf(header.biBitCount, header.biCompression);
  layout.rowCoding = CodingOf(header.biCompression);
  layout.rowLength = layout.rowCoding == RowCoding::kPlain
                         ? RowLength(header.biBitCount, header.biWidth)
                         : RowLength(8, header.biWidth);
  report.rowsExpected = height;
  return LoadOutcome::kLoaded;
}

LoadOutcome VariantHeaderReader::ReadMasks() {
  const std::uint32_t compression = layout.infoHeader.biCompression;
  const int inHeader = MasksInHeader(kind, layout.infoHeader.biSize);
  for (int i = 0; i < inHeader; ++i) {
    fileMasks[i] = Field32(headerBytes + kInfoHeaderBytes + kMaskBytes * i);
  }
  for (int i = inHeader; i < MasksInFile(compression); ++i) {
    std::uint8_t bytes[kMaskBytes];
    if (!ReadExactly(source, bytes, sizeof bytes)) return LoadOutcome::kTruncatedHeader;
    fileMasks[i] = Field32(bytes);
    position += kMaskBytes;
  }
  if (layout.bitDepth == 16) {
    layout.masks = Masks16(fileMasks, compression);
  } else if (layout.rowFormat == RowFormat::kMasked32) {
    layout.masks = ChannelMasks{fileMasks[0], fileMasks[1], fileMasks[2], fileMasks[3]};
    for (const std::uint32_t mask : fileMasks) {
      if (!IsContiguousMask(mask)) return LoadOutcome::kUnsupportedCompression;
    }
    // Blue, green, red, alpha bytes in order, as most programs write them, are plain 32-bit rows.
    if (fileMasks[0] == 0x00FF0000 && fileMasks[1] == 0x0000FF00 && fileMasks[2] == 0x000000FF &&
        fileMasks[3] == 0xFF000000) {
      layout.rowFormat = RowFormat::kBytes32;
    }
  }
  return LoadOutcome::kLoaded;
}

// As many entries as the header declares (biClrUsed, or the file depth's count) and the space
// before the pixel data holds; the depth's other entries are white with alpha 0. OS/2 1.x entries
// are blue, green, red without a fourth byte.
LoadOutcome VariantHeaderReader::ReadColourTable() {
  std::fill(std::begin(layout.palette), std::end(layout.palette), kUnreadPixel);
  if (!IsIndexedDepth(layout.bitDepth)) return LoadOutcome::kLoaded;
  const std::int64_t depthEntries = std::int64_t{1} << layout.infoHeader.biBitCount;
  const std::uint32_t declared = layout.infoHeader.biClrUsed;
  const int entryBytes = kind == HeaderKind::kOs2Core ? 3 : 4;
  const std::int64_t room =
      (static_cast<std::int32_t>(layout.fileHeader.bfOffBits) - position) / entryBytes;
  const auto entries = static_cast<int>(std::clamp<std::int64_t>(
      std::min<std::int64_t>(declared != 0 ? std::int64_t{declared} : depthEntries, room), 0,
      depthEntries));
  std::uint8_t table[256 * 4];
  const auto tableBytes = static_cast<std::size_t>(entries * entryBytes);
  if (!ReadExactly(source, table, tableBytes)) return LoadOutcome::kTruncatedHeader;
  position += static_cast<std::int64_t>(tableBytes);
  for (int i = 0; i < entries; ++i) {
    const std::uint8_t* entry = table + i * entryBytes;
    layout.palette[i] =
        Pixel{entry[0], entry[1], entry[2], entryBytes == 4 ? entry[3] : std::uint8_t{0}};
  }
  return LoadOutcome::kLoaded;
}

// Whatever stands between the table or masks and the pixel data is skipped; an offset that
// points back into what was read is no reason to move backwards.
void VariantHeaderReader::SkipToPixels() {
  const std::int64_t gap = static_cast<std::int32_t>(layout.fileHeader.bfOffBits) - position;
  if (gap > 0) SkipForward(source, gap);
}

}  // namespace

LoadReport ReadVariantHeaders(ByteSource& source, BmpLayout& layout, bool& headersComplete) {
  LoadReport report;
  VariantHeaderReader reader(source, layout, report);
  report.outcome = reader.ReadHeaders(headersComplete);
  // A read that failed (a directory, an I/O error) is no short file.
  if (report.outcome == LoadOutcome::kTruncatedHeader && source.Error() != 0) {
    report.outcome = LoadOutcome::kCannotOpen;
    report.systemError = source.Error();
  }
  return report;
}

}  // namespace bwshade
