#include "image/picture_columns.h"

#include <algorithm>
#include <memory>
#include <new>

#include "bmp/row_codecs.h"
#include "bmp/row_layout.h"
#include "bmp/size_arithmetic.h"
#include "image/column_codecs.h"

namespace bwshade {
namespace {

// 3 or 4 for the depths whose file rows the column codecs read and write directly, else 0.
int DirectBytesPerPixel(RowFormat format) {
  switch (format) {
    case RowFormat::kBytes24:
      return 3;
    case RowFormat::kBytes32:
      return 4;
    default:
      return 0;
  }
}

ColumnRun RunOf(PixelColumns& columns, int width, int firstY, int step) {
  return ColumnRun{columns.Storage(), columns.ColumnStride(), width, firstY, step};
}

const std::uint8_t* BytesOf(const Pixel* rows) {
  return reinterpret_cast<const std::uint8_t*>(rows);
}

std::size_t PixelRowLength(int width) { return RowsLength(sizeof(Pixel), width); }

}  // namespace

bool ReadIntoColumns(BmpReader& reader, PixelColumns& columns) {
  const BmpLayout& layout = reader.Layout();
  const int direct =
      layout.rowCoding == RowCoding::kPlain ? DirectBytesPerPixel(layout.rowFormat) : 0;
  ColumnRun run = RunOf(columns, layout.width, 0, layout.topDown ? 1 : -1);
  // A picture one row high is stored as that row and takes its pixel rows in place; directly
  // read rows need pixel rows only for what a cut leaves, one row at a time.
  const bool inPlace = layout.height == 1;
  std::unique_ptr<Pixel[]> ownRows;
  if (!inPlace) ownRows = NewPixelRows(layout.width, direct != 0 ? 1 : reader.RowsPerRead());
  if (!inPlace && ownRows == nullptr) return false;
  Pixel* rows = inPlace ? run.storage : ownRows.get();
  int given = 0;
  for (int count = 1; direct != 0 && count > 0; given += count) {
    const std::uint8_t* stored = reader.ReadStoredRows(count);
    run.firstY = reader.RowY(given);
    DecodeRowsIntoColumns(direct, stored, layout.rowLength, count, run);
  }
  const int rowsPerPass = direct != 0 ? 1 : reader.RowsPerRead();
  for (int count = 1; count > 0; given += count) {
    count = reader.ReadPixelRows(rows, rowsPerPass);
    run.firstY = reader.RowY(given);
    if (!inPlace) {
      DecodeRowsIntoColumns(4, BytesOf(rows), PixelRowLength(layout.width), count, run);
    }
  }
  return true;
}

bool WriteFromColumns(BmpWriter& writer, const BmpPictureFormat& format, PixelColumns& columns) {
  const int direct = DirectBytesPerPixel(FormatOfDepth(format.bitDepth));
  // Depths the writer encodes itself are handed to it as pixel rows.
  const std::unique_ptr<Pixel[]> rows =
      NewPixelRows(format.width, direct != 0 ? 0 : writer.RowsPerWrite());
  if (rows == nullptr) return false;
  const std::size_t rowLength = RowLength(format.bitDepth, format.width);
  // File rows run from the bottom row up, or from the top row down.
  const bool topDown = format.options.topDown;
  ColumnRun run = RunOf(columns, format.width, 0, topDown ? 1 : -1);
  for (int written = 0; written < format.height;) {
    const int count = std::min(writer.RowsPerWrite(), format.height - written);
    run.firstY = topDown ? written : format.height - 1 - written;
    bool complete = false;
    if (direct != 0) {
      EncodeColumnsIntoRows(direct, run, count, writer.RowBlock(), rowLength);
      if (format.bitDepth == 32 && format.options.opaque) {
        for (int i = 0; i < count; ++i) {
          MakeRowOpaque(RowAt(writer.RowBlock(), rowLength, i), format.width);
        }
      }
      complete = writer.WriteStoredRows(writer.RowBlock(), count);
    } else {
      auto* bytes = reinterpret_cast<std::uint8_t*>(rows.get());
      EncodeColumnsIntoRows(4, run, count, bytes, PixelRowLength(format.width));
      complete = writer.WriteRows(rows.get(), count);
    }
    if (!complete) return false;
    written += count;
  }
  return true;
}

}  // namespace bwshade
