/*
 * Moves a picture between rows in file order and pixels stored by column. Plain rows of 24 or 32
 * bits go straight between file bytes and columns; the rest pass through rows of Pixel, which the
 * same codecs treat as 4-byte file rows. A ColumnRun tells the codec which image row a block
 * starts at and which way it steps.
 */
#include "bmp/picture_columns.h"

#include <algorithm>
#include <memory>
#include <new>

#include "bmp/column_codecs.h"
#include "bmp/row_layout.h"
#include "bmp/size_arithmetic.h"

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

std::unique_ptr<Pixel* []> ColumnPointers(PixelColumns& columns, int width) {
  std::unique_ptr<Pixel*[]> pointers(new (std::nothrow) Pixel*[static_cast<std::size_t>(width)]);
  if (pointers != nullptr) {
    for (int x = 0; x < width; ++x) pointers[x] = columns.Column(x);
  }
  return pointers;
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
  // Directly read rows need pixel rows only for what a cut leaves, one row at a time.
  const std::unique_ptr<Pixel*[]> pointers = ColumnPointers(columns, layout.width);
  const std::unique_ptr<Pixel[]> rows =
      NewPixelRows(layout.width, direct != 0 ? 1 : reader.RowsPerRead());
  if (pointers == nullptr || rows == nullptr) return false;
  ColumnRun run{pointers.get(), layout.width, 0, layout.topDown ? 1 : -1};
  int given = 0;
  // count starts at 1 only to enter the loop; a read that gives no row leaves it 0, which ends the
  // loop.
  for (int count = 1; direct != 0 && count > 0; given += count) {
    const std::uint8_t* stored = reader.ReadStoredRows(count);
    run.firstY = reader.RowY(given);
    DecodeRowsIntoColumns(direct, stored, layout.rowLength, count, run);
  }
  const int rowsPerPass = direct != 0 ? 1 : reader.RowsPerRead();
  // given is carried over, so after direct reading this starts at the first row not yet decoded.
  for (int count = 1; count > 0; given += count) {
    count = reader.ReadPixelRows(rows.get(), rowsPerPass);
    run.firstY = reader.RowY(given);
    DecodeRowsIntoColumns(4, BytesOf(rows.get()), PixelRowLength(layout.width), count, run);
  }
  // A file that ends early still gives true; false comes only from a buffer that could not be had.
  return true;
}

bool WriteFromColumns(BmpWriter& writer, const BmpPictureFormat& format, PixelColumns& columns) {
  const int direct = DirectBytesPerPixel(FormatOfDepth(format.bitDepth));
  const std::unique_ptr<Pixel*[]> pointers = ColumnPointers(columns, format.width);
  // Depths the writer encodes itself are handed to it as pixel rows.
  const std::unique_ptr<Pixel[]> rows =
      NewPixelRows(format.width, direct != 0 ? 0 : writer.RowsPerWrite());
  if (pointers == nullptr || rows == nullptr) return false;
  const std::size_t rowLength = RowLength(format.bitDepth, format.width);
  // The file holds the bottom row first.
  ColumnRun run{pointers.get(), format.width, format.height - 1, -1};
  // With height 10 and 4 rows a write, firstY goes 9, 5, 1 and count 4, 4, 2; the last subtraction
  // leaves -1 and ends the loop.
  for (; run.firstY >= 0;) {
    const int count = std::min(writer.RowsPerWrite(), run.firstY + 1);
    bool written = false;
    if (direct != 0) {
      // The writer's own block is the buffer here, which is why no pixel rows are asked for at
      // these depths.
      EncodeColumnsIntoRows(direct, run, count, writer.RowBlock(), rowLength);
      written = writer.WriteStoredRows(writer.RowBlock(), count);
    } else {
      auto* bytes = reinterpret_cast<std::uint8_t*>(rows.get());
      EncodeColumnsIntoRows(4, run, count, bytes, PixelRowLength(format.width));
      written = writer.WriteRows(rows.get(), count);
    }
    // Rows from earlier passes have already been handed to the writer by then.
    if (!written) return false;
    run.firstY -= count;
  }
  return true;
}

}  // namespace bwshade
