// The rows of a picture whose headers a dialect has read and judged, a block of them at a time.
#include "bmp/bmp_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "bmp/masked_rows.h"
#include "bmp/rle_rows.h"
#include "bmp/row_codecs.h"
#include "bmp/row_layout.h"
#include "bmp/size_arithmetic.h"
#include "bmp/strict_headers.h"
#include "bmp/variant_headers.h"
#include "bwshade/image_limits.h"

namespace bwshade {
namespace {

constexpr int kMaxRowsPerRead = 64;
// The block starts this small and doubles as rows arrive, up to the rows a read gives.
constexpr std::size_t kFirstBlockBytes = std::size_t{1} << 16;

int BitsOf(RowFormat format) {
  switch (format) {
    case RowFormat::kIndexed1:
      return 1;
    case RowFormat::kIndexed2:
      return 2;
    case RowFormat::kIndexed4:
      return 4;
    default:
      return 8;
  }
}

std::int64_t ClampedMaxPixels(std::int64_t maxPixels) {
  return std::clamp<std::int64_t>(maxPixels, 1, kMaxImagePixels);
}

// RLE rows expand to one index byte a pixel at the start of their own pixel row; every pixel is
// then looked up from the last to the first, so that no index is overwritten before it is read
// (pixel x takes bytes 4x to 4x + 3, which hold indices x and beyond).
void ExpandIndicesInPlace(Pixel* row, int width, const Pixel* palette) {
  const auto* indices = reinterpret_cast<const std::uint8_t*>(row);
  for (int x = width - 1; x >= 0; --x) {
    const std::uint8_t index = indices[x];
    row[x] = palette[index];
  }
}

}  // namespace

// Turns stored rows into pixel rows by the layout's row format.
class BmpReader::RowDecoder {
 public:
  explicit RowDecoder(const BmpLayout& layout) : layout(layout) {
    if (layout.rowFormat == RowFormat::kWords16) {
      BuildWordColours(static_cast<std::uint16_t>(layout.masks.red),
                       static_cast<std::uint16_t>(layout.masks.green),
                       static_cast<std::uint16_t>(layout.masks.blue), words);
    }
    if (layout.rowFormat == RowFormat::kMasked32) BuildMaskedChannels(layout.masks, masked);
  }

  void Decode(const std::uint8_t* bytes, Pixel* pixels) const {
    Decode(bytes, layout.width, pixels);
  }

  void Decode(const std::uint8_t* bytes, int count, Pixel* pixels) const {
    switch (layout.rowFormat) {
      case RowFormat::kWords16:
        return DecodeWords16Row(bytes, count, words, pixels);
      case RowFormat::kBytes24:
        return DecodeBytes24Row(bytes, count, pixels);
      case RowFormat::kBytes32:
        return DecodeBytes32Row(bytes, count, pixels);
      case RowFormat::kMasked32:
        return DecodeMasked32Row(bytes, count, masked, pixels);
      default:
        return DecodeIndexedRow(BitsOf(layout.rowFormat), bytes, count, layout.palette, pixels);
    }
  }

 private:
  const BmpLayout& layout;
  WordColours words{};
  MaskedChannels masked;
};

BmpReader::BmpReader(ByteSource& source, const LoadOptions& options, std::size_t bufferBytes)
    : source(source),
      dialect(options.dialect),
      maxPixels(ClampedMaxPixels(options.maxPixels)),
      bufferBytes(bufferBytes) {}

BmpReader::BmpReader(ByteSource& source, BmpDialect dialect, std::size_t bufferBytes)
    : BmpReader(source, LoadOptions{dialect, kMaxImagePixels}, bufferBytes) {}

BmpReader::~BmpReader() = default;

LoadReport BmpReader::ReadHeaders() {
  if (dialect == BmpDialect::kCommonVariants) {
    report = ReadVariantHeaders(source, layout, headersComplete);
  } else {
    report = ReadStrictHeaders(source, layout, headersComplete);
    if (report.outcome == LoadOutcome::kLoaded) ReadStrictTableAndMasks(source, layout);
  }
  report.dialect = dialect;
  if (report.outcome == LoadOutcome::kTooLarge) report.pixelLimit = kMaxImagePixels;
  if (report.outcome == LoadOutcome::kLoaded &&
      std::int64_t{layout.width} * layout.height > maxPixels) {
    report.outcome = LoadOutcome::kTooLarge;
    report.pixelLimit = maxPixels;
  }
  if (report.outcome != LoadOutcome::kLoaded) return report;
  rowsPerRead = static_cast<int>(
      std::min<std::size_t>({std::max<std::size_t>(1, bufferBytes / layout.rowLength),
                             kMaxRowsPerRead, static_cast<std::size_t>(layout.height)}));
  // The block never exceeds this; it only grows toward it as the data arrives.
  std::size_t blockBytes = 0;
  if (MultiplySizes(layout.rowLength, static_cast<std::size_t>(rowsPerRead), blockBytes)) {
    decoder.reset(new (std::nothrow) RowDecoder(layout));
  }
  if (layout.rowCoding != RowCoding::kPlain) {
    rle.reset(new (std::nothrow) RleRows(source, layout.rowCoding, layout.width, layout.height));
  }
  if (decoder == nullptr || (layout.rowCoding != RowCoding::kPlain && rle == nullptr)) {
    report.outcome = LoadOutcome::kOutOfMemory;
  }
  return report;
}

int BmpReader::ReadPixelRows(Pixel* rows, int maxRows) {
  if (rowsGiven >= layout.height || maxRows <= 0 || report.outcome == LoadOutcome::kOutOfMemory) {
    return 0;
  }
  int count = 0;
  if (cut) {
    count = FillRows(rows, maxRows);
  } else {
    count = rle != nullptr ? ReadRleRows(rows, maxRows) : ReadPlainRows(rows, maxRows);
  }
  rowsGiven += count;
  return count;
}

std::uint8_t* BmpReader::ReadStoredRows(int& count) {
  count = 0;
  if (cut || rowsGiven >= layout.height || report.outcome == LoadOutcome::kOutOfMemory) {
    return block.get();
  }
  count = ReadWholeRows(rowsPerRead);
  if (cut) fillColour = kUnreadPixel;
  rowsGiven += count;
  return block.get();
}

// Reads up to maxRows rows into the block; returns the whole ones and notes a cut, leaving the
// bytes of a part row after them.
int BmpReader::ReadWholeRows(int maxRows) {
  const int wanted = std::min({maxRows, rowsPerRead, layout.height - rowsGiven});
  lastRead = ReadIntoBlock(RowsLength(layout.rowLength, wanted));
  const auto wholeRows = static_cast<int>(lastRead / layout.rowLength);
  report.rowsPresent = rowsGiven + wholeRows;
  if (report.outcome == LoadOutcome::kOutOfMemory) return 0;
  if (wholeRows < wanted) {
    cut = true;
    report.outcome = LoadOutcome::kRowsCutShort;
    if (report.systemError == 0) report.systemError = source.Error();
  }
  return wholeRows;
}

// Reads wanted bytes into the block in pieces, growing it only once a piece has filled it, so
// that a declared row far longer than the data never takes its declared size. A block that cannot
// grow ends the reading there: the memory ran out, which no reader of the rows takes for a cut.
std::size_t BmpReader::ReadIntoBlock(std::size_t wanted) {
  std::size_t got = 0;
  while (got < wanted) {
    if (got == blockCapacity && !GrowBlock(wanted)) {
      report.outcome = LoadOutcome::kOutOfMemory;
      report.systemError = ENOMEM;
      break;
    }
    const std::size_t piece = std::min(wanted, blockCapacity) - got;
    const std::size_t arrived = source.Read(block.get() + got, piece);
    got += arrived;
    if (arrived < piece) break;
  }
  return got;
}

bool BmpReader::GrowBlock(std::size_t wanted) {
  const std::size_t grown = blockCapacity == 0           ? std::min(wanted, kFirstBlockBytes)
                            : blockCapacity > wanted / 2 ? wanted
                                                         : blockCapacity * 2;
  std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[grown]);
  if (larger == nullptr) return false;
  if (blockCapacity > 0) std::memcpy(larger.get(), block.get(), blockCapacity);
  block = std::move(larger);
  blockCapacity = grown;
  return true;
}

int BmpReader::ReadPlainRows(Pixel* rows, int maxRows) {
  const int wholeRows = ReadWholeRows(maxRows);
  const auto width = static_cast<std::size_t>(layout.width);
  for (int i = 0; i < wholeRows; ++i) {
    decoder->Decode(RowAt(block.get(), layout.rowLength, i), RowAt(rows, width, i));
  }
  if (wholeRows > 0) fillColour = RowAt(rows, width, wholeRows)[-1];
  if (!cut) return wholeRows;
  FillCutRow(wholeRows, lastRead - RowsLength(layout.rowLength, wholeRows),
             RowAt(rows, width, wholeRows));
  return wholeRows + 1;
}

// RLE rows come one at a time, each expanded in its own pixel row (RLE24 rows come as pixels).
int BmpReader::ReadRleRows(Pixel* rows, int maxRows) {
  const int wanted = std::min({maxRows, rowsPerRead, layout.height - rowsGiven});
  const auto width = static_cast<std::size_t>(layout.width);
  for (int i = 0; i < wanted; ++i) {
    Pixel* row = RowAt(rows, width, i);
    if (!rle->NextRow(reinterpret_cast<std::uint8_t*>(row))) {
      cut = true;
      report.outcome = LoadOutcome::kRowsCutShort;
      report.systemError = source.Error();
      FillCutRow(i, 0, row);
      return i + 1;
    }
    if (layout.rowCoding != RowCoding::kRle24) {
      ExpandIndicesInPlace(row, layout.width, layout.palette);
    }
    report.rowsPresent = rowsGiven + i + 1;
  }
  return wanted;
}

void BmpReader::FillCutRow(int wholeRows, std::size_t partialBytes, Pixel* partialRow) {
  int decoded = 0;
  if (layout.rowFormat == RowFormat::kWords16) {
    // Once the data has ended, every later pixel repeats the last whole word read; a half word
    // is no word. Before the first word arrives the pixels stay white.
    decoded = static_cast<int>(std::min(partialBytes / 2, static_cast<std::size_t>(layout.width)));
    const std::uint8_t* bytes = RowAt(block.get(), layout.rowLength, wholeRows);
    decoder->Decode(bytes, decoded, partialRow);
    if (decoded > 0) fillColour = partialRow[decoded - 1];
  } else {
    // Only whole rows count: the rest of the picture is white.
    fillColour = kUnreadPixel;
  }
  std::fill(partialRow + decoded, partialRow + layout.width, fillColour);
}

int BmpReader::FillRows(Pixel* rows, int maxRows) {
  const int count = std::min({maxRows, rowsPerRead, layout.height - rowsGiven});
  std::fill(rows, RowAt(rows, static_cast<std::size_t>(layout.width), count), fillColour);
  return count;
}

}  // namespace bwshade
