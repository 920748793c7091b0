/*
 * Turns pixel or index rows into the bytes of a BMP file on a sink. WriteHeaders has to come
 * first: it settles the row coding, the pixel offset and the shared row buffer, and sets intact,
 * without which the row calls refuse. Those calls check their range with FitsPicture, encode into
 * the buffer, write, and end in RecordRows, which merges the range into writtenSpans and moves
 * sinkRow. Plain rows have a fixed length and can be placed in any order on a seekable sink, while
 * coded rows vary in length and must follow one another. Finish succeeds once the spans have
 * merged into one that covers the picture.
 */
#include "bmp/bmp_writer.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "bmp/bit_depths.h"
#include "bmp/header_fields.h"
#include "bmp/rle_encoder.h"
#include "bmp/row_codecs.h"
#include "bmp/row_layout.h"
#include "bmp/size_arithmetic.h"
#include "bwshade/image_limits.h"

namespace bwshade {
namespace {

// Bounds a batch however narrow the rows are: 4-byte rows would fit a large buffer by the
// thousand, yet at most 64 go out in one write.
constexpr int kMaxRowsPerWrite = 64;
constexpr std::uint32_t kV5HeaderBytes = 124;
constexpr std::uint32_t kSrgbColourSpace = 0x73524742;  // 'sRGB'
constexpr std::uint32_t kPerceptualIntent = 4;          // LCS_GM_IMAGES
// Offsets of the two size fields that coded rows fill in at the end.
constexpr std::uint64_t kFileSizeOffset = 2;
// The 14 bytes of the file header and the 20 bytes of the info header that precede biSizeImage.
constexpr std::uint64_t kImageSizeOffset = 34;

// runLength takes effect at 8 and 4 bits only; at the other depths the rows are written plain
// rather than refused.
RowCoding CodingOf(const BmpPictureFormat& format) {
  if (!format.options.runLength) return RowCoding::kPlain;
  if (format.bitDepth == 8) return RowCoding::kRle8;
  return format.bitDepth == 4 ? RowCoding::kRle4 : RowCoding::kPlain;
}

std::uint32_t CompressionOf(const BmpPictureFormat& format, RowCoding coding) {
  switch (coding) {
    case RowCoding::kRle8:
      return kCompressionRle8;
    case RowCoding::kRle4:
      return kCompressionRle4;
    default:
      break;
  }
  // Without masks a 16-bit file means 5-5-5, so the 5-6-5 form has to declare its own. At 32 bits
  // the masks are there to name the alpha channel, for which only the 124-byte header has room.
  const bool bitFields = format.bitDepth == 16   ? !format.options.rgb555
                         : format.bitDepth == 32 ? format.options.v5Header
                                                 : false;
  return bitFields ? kCompressionBitfields : kCompressionRgb;
}

ChannelMasks MasksOf(int bitDepth) {
  if (bitDepth == 16) return ChannelMasks{0xF800, 0x07E0, 0x001F, 0};
  return ChannelMasks{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
}

// The colour table, or the masks that follow a 40-byte header.
std::uint32_t TableBytes(const BmpPictureFormat& format, std::uint32_t compression) {
  if (IsWrittenThroughTable(format.bitDepth)) {
    // Four bytes an entry, so 1024 at 8 bits. The 12 below are the red, green and blue masks; the
    // longer header holds them inside itself and adds nothing here.
    return 4 * static_cast<std::uint32_t>(IntegerPower(2, format.bitDepth));
  }
  return compression == kCompressionBitfields && !format.options.v5Header ? 12 : 0;
}

std::int32_t ResolutionToWrite(std::int32_t resolution) {
  return resolution == 0 ? kDefaultPixelsPerMetre : resolution;
}

bool WriteMasks(ByteSink& sink, const ChannelMasks& masks, bool withAlpha) {
  bool complete = WriteLittleEndian(sink, masks.red, 4);
  // The write stands left of && so that it runs even after an earlier one failed; the result is
  // still false if any of them failed.
  complete = WriteLittleEndian(sink, masks.green, 4) && complete;
  complete = WriteLittleEndian(sink, masks.blue, 4) && complete;
  return (!withAlpha || WriteLittleEndian(sink, masks.alpha, 4)) && complete;
}

// The 84 bytes by which the 124-byte header outgrows the 40-byte one: masks (zero unless the
// rows are bit fields), the sRGB colour space, whose end points and gammas stay zero, the
// intent, and no profile.
bool WriteV5Fields(ByteSink& sink, const ChannelMasks& masks) {
  // The 84 bytes add up as 16 of masks, 4 of colour space, 48 of end points and gammas, 4 of
  // intent and 12 for the profile fields and the reserved one.
  constexpr std::uint8_t kZeros[48] = {};
  bool complete = WriteMasks(sink, masks, true);
  complete = WriteLittleEndian(sink, kSrgbColourSpace, 4) && complete;
  complete = sink.Write(kZeros, 48) && complete;
  complete = WriteLittleEndian(sink, kPerceptualIntent, 4) && complete;
  return sink.Write(kZeros, 12) && complete;
}

void EncodeRow(const BmpPictureFormat& format, const Pixel* pixels, std::uint8_t* bytes) {
  switch (format.bitDepth) {
    case 16:
      if (format.options.rgb555) return EncodeWords555Row(pixels, format.width, bytes);
      return EncodeWords16Row(pixels, format.width, bytes);
    case 24:
      return EncodeBytes24Row(pixels, format.width, bytes);
    case 32:
      EncodeBytes32Row(pixels, format.width, bytes);
      // The alpha is overwritten in the encoded bytes, so the caller's pixels stay as they are.
      if (format.options.opaque) MakeRowOpaque(bytes, format.width);
      return;
    default:
      return EncodeIndexedRow(format.bitDepth, pixels, format.width, format.palette,
                              IntegerPower(2, format.bitDepth), bytes);
  }
}

std::size_t DataBytes(int bitDepth, int width) {
  // Rounds the bits up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2. The factors are
  // widened first so that the product is not formed in int.
  return (static_cast<std::size_t>(bitDepth) * static_cast<std::size_t>(width) + 7) / 8;
}

// Only the fill is zeroed, once, so that it reaches the file as zeros: the encoders write every
// data byte, and clearing the whole block would touch each of its pages for nothing.
void ZeroRowFill(std::uint8_t* rows, std::size_t rowLength, std::size_t dataBytes, int count) {
  for (int i = 0; i < count; ++i) {
    std::fill(RowAt(rows, rowLength, i) + dataBytes, RowAt(rows, rowLength, i + 1), 0);
  }
}

// Adds rows first to end - 1 to the spans, merging it with every span it touches or overlaps.
void AddSpan(std::map<int, int>& spans, int first, int end) {
  // Adding 4 to 8 to the spans 0-4 and 8-12: upper_bound finds 8-12, the span before it ends at 4
  // and so touches, and first becomes 0. The loop then absorbs both, leaving 0-12. Spans therefore
  // never touch each other, and a single one has no gap.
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

bool HasColourTable(int depth) { return IsIndexedDepth(depth); }

bool IsWritableForm(int bitDepth, const BmpSaveOptions& options) {
  // Asks CodingOf rather than testing runLength, so top-down rows with runLength set are still
  // accepted at depths that are written plain.
  BmpPictureFormat format;
  format.bitDepth = bitDepth;
  format.options = options;
  return CodingOf(format) == RowCoding::kPlain || !options.topDown;
}

BmpWriter::BmpWriter(ByteSink& sink, const BmpPictureFormat& format, std::size_t bufferBytes)
    : format(format),
      sink(sink),
      bufferBytes(bufferBytes),
      rowLength(RowLength(format.bitDepth, format.width)) {}

BmpWriter::~BmpWriter() = default;

bool BmpWriter::WriteHeaders() {
  coding = CodingOf(format);
  const std::uint32_t compression = CompressionOf(format, coding);
  const std::uint32_t headerBytes = format.options.v5Header ? kV5HeaderBytes : kInfoHeaderBytes;
  const std::uint32_t tableBytes = TableBytes(format, compression);
  // For example 14 + 40 + 1024 = 1078 for an 8-bit picture with the short header.
  pixelOffset = kFileHeaderBytes + headerBytes + tableBytes;
  std::size_t pixelBytes = 0;
  // Coded rows are held to the plain rows' size as well, so that a picture that does not
  // compress still fits the file's sizes; their sizes are written at the end, for which the
  // sink has to seek.
  if (rowLength == 0 || format.height < 1 || !IsWritableForm(format.bitDepth, format.options) ||
      (coding != RowCoding::kPlain && !sink.CanSeek()) ||
      !MultiplySizes(rowLength, static_cast<std::size_t>(format.height), pixelBytes) ||
      pixelBytes > UINT32_MAX - pixelOffset) {
    return false;
  }
  // At least one row, even if it is longer than bufferBytes: a 30000-byte buffer holds 10 rows of
  // 3000 bytes, and one row of 50000.
  rowsPerWrite = static_cast<int>(
      std::min<std::size_t>({std::max<std::size_t>(1, bufferBytes / rowLength), kMaxRowsPerWrite,
                             static_cast<std::size_t>(format.height)}));
  std::size_t blockBytes = 0;
  if (coding != RowCoding::kPlain) {
    // A row's indices, one a byte, then its codes; at 4 and 8 bits both stay far below SIZE_MAX.
    blockBytes = static_cast<std::size_t>(format.width) + MaxRleRowBytes(format.width);
  } else if (!MultiplySizes(rowLength, static_cast<std::size_t>(rowsPerWrite), blockBytes)) {
    return false;
  }
  // The sink is still untouched here, so the refusals up to this point leave no partial header
  // behind.
  block.reset(new (std::nothrow) std::uint8_t[blockBytes]);
  if (block == nullptr) return false;
  if (coding == RowCoding::kPlain) {
    ZeroRowFill(block.get(), rowLength, DataBytes(format.bitDepth, format.width), rowsPerWrite);
  } else {
    std::fill(block.get(), block.get() + blockBytes, std::uint8_t{0});
  }

  FileHeader fileHeader;
  fileHeader.bfOffBits = pixelOffset;
  // Coded rows are sized at Finish.
  if (coding != RowCoding::kPlain) pixelBytes = 0;
  // The check against UINT32_MAX above keeps this cast and sum in 32 bits.
  fileHeader.bfSize = pixelOffset + static_cast<std::uint32_t>(pixelBytes);
  InfoHeader infoHeader;
  infoHeader.biSize = headerBytes;
  infoHeader.biWidth = format.width;
  // A negative height is how the format marks rows stored top row first.
  infoHeader.biHeight = format.options.topDown ? -format.height : format.height;
  infoHeader.biBitCount = static_cast<std::uint16_t>(format.bitDepth);
  infoHeader.biCompression = compression;
  infoHeader.biSizeImage = static_cast<std::uint32_t>(pixelBytes);
  infoHeader.biXPelsPerMeter = ResolutionToWrite(format.xResolution);
  infoHeader.biYPelsPerMeter = ResolutionToWrite(format.yResolution);
  bool complete = WriteFileHeader(sink, fileHeader);
  complete = WriteInfoHeader(sink, infoHeader) && complete;
  const bool bitFields = compression == kCompressionBitfields;
  if (format.options.v5Header) {
    complete =
        WriteV5Fields(sink, bitFields ? MasksOf(format.bitDepth) : ChannelMasks{}) && complete;
  } else if (bitFields) {
    complete = WriteMasks(sink, MasksOf(format.bitDepth), false) && complete;
  }
  if (IsWrittenThroughTable(format.bitDepth)) {
    // The entries go out as they lie in memory, so format.palette must point to 2^bitDepth of them
    // and Pixel must keep the four-byte layout of the file's colour table.
    complete = sink.Write(format.palette, tableBytes) && complete;
  }
  intact = complete;
  return complete;
}

bool BmpWriter::SeekToRow(int fileRow) {
  // Rows in sequence need no seek, which lets plain pictures go to a pipe.
  if (fileRow == sinkRow) return true;
  // A placement the output cannot take fails and leaves the writer as it was.
  if (coding != RowCoding::kPlain || !sink.CanSeek()) return false;
  const std::uint64_t offset =
      pixelOffset + std::uint64_t{rowLength} * static_cast<std::uint64_t>(fileRow);
  // After a failed seek the sink's position is unknown, so intact is cleared and later rows are
  // refused.
  intact = sink.Seek(offset);
  if (intact) sinkRow = fileRow;
  return intact;
}

bool BmpWriter::FitsPicture(int fileRow, int rowCount) const {
  // The range is tested by subtraction because fileRow + rowCount could overflow an int. A null
  // block means that WriteHeaders has not got as far as its buffer.
  return block != nullptr && intact && !finished && fileRow >= 0 && rowCount >= 0 &&
         rowCount <= format.height - fileRow;
}

bool BmpWriter::RecordRows(bool written, int fileRow, int rowCount) {
  if (written && rowCount > 0) {
    try {
      // If memory runs out here the rows are in the sink but not on record, and the spans may be
      // half merged, so the writer counts as failed from then on.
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
  if (coding != RowCoding::kPlain || !FitsPicture(sinkRow, rowCount)) return false;
  return RecordRows(sink.Write(rows, RowsLength(rowLength, rowCount)), sinkRow, rowCount);
}

bool BmpWriter::WriteRows(const Pixel* rows, int rowCount) {
  // Continues behind the last write wherever that was: after WriteRowsAt(10, rows, 5) the next row
  // is file row 15.
  return WriteRowsAt(sinkRow, rows, rowCount);
}

bool BmpWriter::WriteRowsAt(int fileRow, const Pixel* rows, int rowCount) {
  // The range is checked before the seek, so a bad one neither moves the sink nor spoils the
  // writer.
  if (!FitsPicture(fileRow, rowCount) || !SeekToRow(fileRow)) return false;
  if (coding != RowCoding::kPlain) {
    return RecordRows(WriteCodedRows(rows, rowCount), fileRow, rowCount);
  }
  const auto width = static_cast<std::size_t>(format.width);
  bool written = true;
  for (int done = 0; done < rowCount && written;) {
    // With 64 rows a write, 150 rows go out as 64, 64 and 22. A failed batch ends the loop, and
    // none of the call's rows are recorded.
    const int count = std::min(rowsPerWrite, rowCount - done);
    for (int i = 0; i < count; ++i) {
      EncodeRow(format, RowAt(rows, width, done + i), RowAt(block.get(), rowLength, i));
    }
    written = sink.Write(block.get(), RowsLength(rowLength, count));
    done += count;
  }
  return RecordRows(written, fileRow, rowCount);
}

bool BmpWriter::WriteCodedRows(const Pixel* rows, int rowCount) {
  const auto width = static_cast<std::size_t>(format.width);
  // The buffer's first format.width bytes take the indices; WriteCodedRow puts the codes behind
  // them.
  std::uint8_t* indices = block.get();
  for (int i = 0; i < rowCount; ++i) {
    // One index a byte, the nearest of the table's entries as the plain rows take it.
    EncodeIndexedRow(8, RowAt(rows, width, i), format.width, format.palette,
                     IntegerPower(2, format.bitDepth), indices);
    if (!WriteCodedRow(indices)) return false;
  }
  return true;
}

bool BmpWriter::WriteCodedRow(const std::uint8_t* indices) {
  // The codes start past the index area, so encoding does not overwrite the indices it reads when
  // they lie in the same buffer.
  std::uint8_t* codes = block.get() + format.width;
  const std::size_t count = EncodeRleRow(coding, indices, format.width, codes);
  if (!sink.Write(codes, count)) return false;
  codedBytes += count;
  return true;
}

bool BmpWriter::WriteIndexRows(const std::uint8_t* indices, int rowCount) {
  const int fileRow = sinkRow;
  if (!IsWrittenThroughTable(format.bitDepth) || !FitsPicture(fileRow, rowCount)) return false;
  const auto width = static_cast<std::size_t>(format.width);
  bool written = true;
  for (int done = 0; done < rowCount && written;) {
    if (coding != RowCoding::kPlain) {
      // The caller's indices are already one a byte, as the run-length encoder takes them, so they
      // go to it directly, one row a pass.
      written = WriteCodedRow(RowAt(indices, width, done++));
      continue;
    }
    const int count = std::min(rowsPerWrite, rowCount - done);
    for (int i = 0; i < count; ++i) {
      PackIndexRow(format.bitDepth, RowAt(indices, width, done + i), format.width,
                   RowAt(block.get(), rowLength, i));
    }
    written = sink.Write(block.get(), RowsLength(rowLength, count));
    done += count;
  }
  return RecordRows(written, fileRow, rowCount);
}

// The end of bitmap, then the sizes the headers left open; the sink ends after the codes.
bool BmpWriter::FinishCodedRows() {
  const std::uint8_t endOfBitmap[2] = {0, kRleEndOfBitmap};
  if (!sink.Write(endOfBitmap, 2)) return false;
  codedBytes += 2;
  // WriteHeaders checked only the plain size, and codes can outgrow it, so the real size is tested
  // before it is narrowed to 32 bits.
  if (codedBytes > UINT32_MAX - pixelOffset) return false;
  const auto imageBytes = static_cast<std::uint32_t>(codedBytes);
  // With a pixel offset of 1078 and 500 coded bytes, 1578 goes to offset 2 and 500 to offset 34.
  // The last seek returns from the headers to the end of the codes.
  return sink.Seek(kFileSizeOffset) && WriteLittleEndian(sink, pixelOffset + imageBytes, 4) &&
         sink.Seek(kImageSizeOffset) && WriteLittleEndian(sink, imageBytes, 4) &&
         sink.Seek(pixelOffset + codedBytes);
}

bool BmpWriter::Finish() {
  if (finished) return true;
  const bool everyRow = writtenSpans.size() == 1 && writtenSpans.begin()->first == 0 &&
                        writtenSpans.begin()->second == format.height;
  // Missing rows do not clear intact, so the caller can still write them and call Finish again.
  if (!intact || !everyRow) return false;
  if (coding != RowCoding::kPlain) {
    intact = FinishCodedRows();
  } else {
    // Rows placed out of order may have left the sink inside the picture. The result is read from
    // intact; on a sink that cannot seek the rows came in order, and sinkRow is already the
    // height.
    SeekToRow(format.height);
  }
  finished = intact;
  return finished;
}

}  // namespace bwshade
