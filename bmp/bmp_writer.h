// Writing a BMP picture row by row in O(row) memory: headers, colour table or masks, then the
// pixel rows in file order (bottom row first), encoded at the picture's depth. On a seekable sink
// rows can also be placed at their own offsets in any order, so that a picture read top row
// first is written without holding it. Every write is checked.
#ifndef BWSHADE_BMP_BMP_WRITER_H
#define BWSHADE_BMP_BMP_WRITER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "bmp/bmp_layout.h"
#include "bmp/byte_stream.h"
#include "bwshade/bmp_save_options.h"
#include "bwshade/pixel.h"

namespace bwshade {

struct BmpPictureFormat {
  int width = 1;
  int height = 1;
  int bitDepth = 24;
  std::int32_t xResolution = 0;  // 0: written as 3780
  std::int32_t yResolution = 0;
  const Pixel* palette = nullptr;  // at 1, 2, 4 and 8 bits: 2^bitDepth entries
  // The form of the file. The 124-byte header holds the masks of bit fields itself; it writes
  // 32-bit pixels as bit fields with an alpha mask and every other depth as the 40-byte header
  // does, with the sRGB colour space. runLength codes 8- and 4-bit rows as RLE8 and RLE4; the
  // sizes of the coded data are written into the headers at Finish.
  BmpSaveOptions options;
};

class BmpWriter {
 public:
  // The writer's buffer holds about bufferBytes of rows (at least one row).
  BmpWriter(ByteSink& sink, const BmpPictureFormat& format,
            std::size_t bufferBytes = kStreamingBufferBytes);
  ~BmpWriter();
  BmpWriter(const BmpWriter&) = delete;
  BmpWriter& operator=(const BmpWriter&) = delete;

  // Writes both headers and the colour table or masks; false when the sizes do not fit a BMP
  // file, the form is not one (top-down rows run-length coded), coded rows go to a sink that
  // cannot seek, the row buffer cannot be had or a byte could not be written.
  bool WriteHeaders();
  // Encodes rowCount pixel rows (format.width pixels each) and writes them after the rows
  // written last (from the first file row at the start).
  bool WriteRows(const Pixel* rows, int rowCount);
  // Encodes rowCount rows and writes them as file rows fileRow on (0: the first row in the file).
  // Anywhere but after the rows written last, this needs a sink that seeks and rows that are not
  // run-length coded; without them it fails, writing nothing, and the writer stays usable.
  bool WriteRowsAt(int fileRow, const Pixel* rows, int rowCount);
  // At 1, 2, 4 and 8 bits: rowCount rows given as table indices (format.width each, below
  // 2^bitDepth), encoded and written after the rows written last. The bytes are those WriteRows
  // writes for the entries of these indices when no entry has an equal one at a lower index.
  bool WriteIndexRows(const std::uint8_t* indices, int rowCount);
  // Writes rowCount rows already stored as the file stores them, row fill included, after the
  // rows written last.
  bool WriteStoredRows(const std::uint8_t* rows, int rowCount);
  // True when every file row was written and the sink stands at the end of the picture. Coded
  // rows get their end of bitmap here, and the headers their sizes, which needs a sink that
  // seeks. Once it succeeded, rows are refused and it returns true again.
  bool Finish();
  // How many rows one WriteRows call encodes into the writer's buffer at the most.
  int RowsPerWrite() const { return rowsPerWrite; }
  // After WriteHeaders: the writer's buffer of RowsPerWrite rows, their fill zeroed, for rows
  // encoded in place and written with WriteStoredRows.
  std::uint8_t* RowBlock() { return block.get(); }

 private:
  // True when the headers were written, nothing failed since, and the rows lie in the picture.
  bool FitsPicture(int fileRow, int rowCount) const;
  bool SeekToRow(int fileRow);
  bool WriteCodedRows(const Pixel* rows, int rowCount);
  bool WriteCodedRow(const std::uint8_t* indices);
  bool FinishCodedRows();
  // Records the rows of a write as written, or the writing as failed; returns written.
  bool RecordRows(bool written, int fileRow, int rowCount);

  BmpPictureFormat format;
  ByteSink& sink;
  std::size_t bufferBytes;
  std::size_t rowLength = 0;
  RowCoding coding = RowCoding::kPlain;
  std::uint32_t pixelOffset = 0;
  std::uint64_t codedBytes = 0;  // of the run-length coded rows written
  int rowsPerWrite = 0;
  std::unique_ptr<std::uint8_t[]> block;
  int sinkRow = 0;      // the file row at the sink's position
  bool intact = false;  // the headers were written and no write or seek failed since
  bool finished = false;
  // The rows written so far as spans, first row to one past the last, merged where they touch:
  // a single span in order, a few when rows come in blocks out of order.
  std::map<int, int> writtenSpans;
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_BMP_WRITER_H
