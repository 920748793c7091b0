// Writing a BMP picture row by row in O(row) memory: headers, colour table or masks, then the
// pixel rows bottom row first, encoded at the picture's depth. Every write is checked.
#ifndef BWSHADE_BMP_BMP_WRITER_H
#define BWSHADE_BMP_BMP_WRITER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bmp/byte_stream.h"
#include "bwshade/pixel.h"

namespace bwshade {

struct BmpPictureFormat {
  int width = 1;
  int height = 1;
  int bitDepth = 24;
  std::int32_t xResolution = 0;  // 0: written as 3780
  std::int32_t yResolution = 0;
  const Pixel* palette = nullptr;  // at 1, 4 and 8 bits: 2^bitDepth entries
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
  // file, the row buffer cannot be had or a byte could not be written.
  bool WriteHeaders();
  // Encodes rowCount pixel rows (format.width pixels each) in file order and writes them.
  bool WriteRows(const Pixel* rows, int rowCount);
  // Writes rowCount rows already stored as the file stores them, row fill included.
  bool WriteStoredRows(const std::uint8_t* rows, int rowCount);
  // How many rows one WriteRows call encodes into the writer's buffer at the most.
  int RowsPerWrite() const { return rowsPerWrite; }
  // After WriteHeaders: the writer's buffer of RowsPerWrite rows, their fill zeroed, for rows
  // encoded in place and written with WriteStoredRows.
  std::uint8_t* RowBlock() { return block.get(); }

 private:
  BmpPictureFormat format;
  ByteSink& sink;
  std::size_t bufferBytes;
  std::size_t rowLength = 0;
  int rowsPerWrite = 0;
  std::unique_ptr<std::uint8_t[]> block;
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_BMP_WRITER_H
