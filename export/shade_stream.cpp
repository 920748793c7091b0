#include "export/shade_stream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "bmp/bmp_writer.h"
#include "bmp/row_layout.h"
#include "bmp/size_arithmetic.h"
#include "export/shade_filter.h"

namespace bwshade {
namespace {

BmpPictureFormat OutputFormat(const BmpLayout& layout) {
  BmpPictureFormat format;
  format.width = layout.width;
  format.height = layout.height;
  format.bitDepth = 24;
  format.xResolution = layout.xResolution;
  format.yResolution = layout.yResolution;
  return format;
}

// A 24-bit file's rows are already the output's: they are shaded where they lie and written on,
// their row fill zeroed as the output's is. Returns how many rows it gave.
int WriteStoredRows(BmpReader& reader, BmpWriter& writer, bool& written) {
  const BmpLayout& layout = reader.Layout();
  const std::size_t dataBytes = RowsLength(3, layout.width);
  int given = 0;
  written = true;
  for (;;) {
    int count = 0;
    std::uint8_t* rows = reader.ReadStoredRows(count);
    if (count == 0) return given;
    for (int i = 0; i < count; ++i) {
      std::uint8_t* row = RowAt(rows, layout.rowLength, i);
      if (reader.RowY(given + i) != layout.height - 1) ShadeBgrBytes(row, layout.width - 1);
      std::fill(row + dataBytes, row + layout.rowLength, std::uint8_t{0});
    }
    written = writer.WriteStoredRows(rows, count);
    if (!written) return given;
    given += count;
  }
}

// Writes rows rows of white pixels with zero fill, a piece at a time: once a 24-bit file's data
// has ended every row left is white, and a file that announces huge rows it does not hold must
// not make the export hold them.
bool WriteWhiteRows(ByteSink& sink, std::size_t rowLength, std::size_t dataBytes, int rows) {
  std::size_t left = 0;
  if (!MultiplySizes(rowLength, static_cast<std::size_t>(rows), left)) return false;
  const std::size_t pieceBytes = std::min(left, kStreamingBufferBytes);
  const std::unique_ptr<std::uint8_t[]> piece(new (std::nothrow) std::uint8_t[pieceBytes]);
  if (piece == nullptr) return false;
  for (std::size_t position = 0; left > 0;) {
    const std::size_t count = std::min(left, pieceBytes);
    for (std::size_t i = 0; i < count;) {
      const bool data = position < dataBytes;
      const std::size_t run = std::min(count - i, (data ? dataBytes : rowLength) - position);
      std::fill(piece.get() + i, piece.get() + i + run, static_cast<std::uint8_t>(data ? 255 : 0));
      i += run;
      position = (position + run) % rowLength;
    }
    if (!sink.Write(piece.get(), count)) return false;
    left -= count;
  }
  return true;
}

// A 24-bit file is shaded in the reader's own blocks, and what its data does not hold is white.
bool WriteStored(BmpReader& reader, BmpWriter& writer, ByteSink& sink) {
  const BmpLayout& layout = reader.Layout();
  bool written = true;
  const int given = WriteStoredRows(reader, writer, written);
  if (!written || given == layout.height) return written;
  return WriteWhiteRows(sink, layout.rowLength, RowsLength(3, layout.width), layout.height - given);
}

bool WriteStreamed(BmpReader& reader, BmpWriter& writer, Pixel* rows, int rowsPerPass) {
  const BmpLayout& layout = reader.Layout();
  const auto width = static_cast<std::size_t>(layout.width);
  int given = 0;
  for (;;) {
    const int count = reader.ReadPixelRows(rows, rowsPerPass);
    if (count == 0) return true;
    for (int i = 0; i < count; ++i) {
      ShadeRow(RowAt(rows, width, i), reader.RowY(given + i), layout.width, layout.height);
    }
    if (!writer.WriteRows(rows, count)) return false;
    given += count;
  }
}

// A file of top-down rows is read whole, since the output holds its rows bottom-up.
bool WriteReversed(BmpReader& reader, BmpWriter& writer, Pixel* picture) {
  const BmpLayout& layout = reader.Layout();
  const auto width = static_cast<std::size_t>(layout.width);
  for (int given = 0;;) {
    const int count = reader.ReadPixelRows(RowAt(picture, width, given), reader.RowsPerRead());
    if (count == 0) break;
    given += count;
  }
  for (int y = 0; y < layout.height; ++y) {
    ShadeRow(RowAt(picture, width, y), y, layout.width, layout.height);
  }
  for (int y = layout.height - 1; y >= 0; --y) {
    if (!writer.WriteRows(RowAt(picture, width, y), 1)) return false;
  }
  return true;
}

}  // namespace

bool WriteShadedPicture(BmpReader& reader, ByteSink& sink) {
  const BmpLayout& layout = reader.Layout();
  BmpWriter writer(sink, OutputFormat(layout));
  if (layout.rowFormat == RowFormat::kBytes24 && layout.rowCoding == RowCoding::kPlain &&
      !layout.topDown) {
    return writer.WriteHeaders() && WriteStored(reader, writer, sink);
  }
  const int rowsPerPass = reader.RowsPerRead();
  const std::unique_ptr<Pixel[]> rows =
      NewPixelRows(layout.width, layout.topDown ? layout.height : rowsPerPass);
  if (rows == nullptr || !writer.WriteHeaders()) return false;
  if (layout.topDown) return WriteReversed(reader, writer, rows.get());
  return WriteStreamed(reader, writer, rows.get(), rowsPerPass);
}

bool WriteRefusedPicture(const BmpReader& reader, ByteSink& sink) {
  BmpPictureFormat format;
  if (reader.HeadersComplete()) {
    format.xResolution = reader.Layout().xResolution;
    format.yResolution = reader.Layout().yResolution;
  }
  BmpWriter writer(sink, format);
  const Pixel white{255, 255, 255, 0};
  return writer.WriteHeaders() && writer.WriteRows(&white, 1);
}

namespace {

// The block's rows in the opposite order, for a top-down block to be placed bottom-up.
void ReverseRows(Pixel* rows, std::size_t width, int count) {
  for (int top = 0, bottom = count - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(RowAt(rows, width, top), RowAt(rows, width, top) + width,
                     RowAt(rows, width, bottom));
  }
}

}  // namespace

bool WriteShadedPictureSeeking(BmpReader& reader, ByteSink& sink) {
  const BmpLayout& layout = reader.Layout();
  if (!layout.topDown || !sink.CanSeek()) return WriteShadedPicture(reader, sink);
  BmpWriter writer(sink, OutputFormat(layout));
  const int rowsPerPass = reader.RowsPerRead();
  const std::unique_ptr<Pixel[]> rows = NewPixelRows(layout.width, rowsPerPass);
  if (rows == nullptr || !writer.WriteHeaders()) return false;
  const auto width = static_cast<std::size_t>(layout.width);
  for (int given = 0;;) {
    const int count = reader.ReadPixelRows(rows.get(), rowsPerPass);
    if (count == 0) return writer.Finish();
    for (int i = 0; i < count; ++i) {
      ShadeRow(RowAt(rows.get(), width, i), given + i, layout.width, layout.height);
    }
    ReverseRows(rows.get(), width, count);
    if (!writer.WriteRowsAt(layout.height - given - count, rows.get(), count)) return false;
    given += count;
  }
}

}  // namespace bwshade
