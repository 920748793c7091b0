// Reading a BMP picture row by row in O(row) memory: the headers are read and judged once, then
// the pixel rows come out in file order as whole Pixel rows.
#ifndef BWSHADE_BMP_BMP_READER_H
#define BWSHADE_BMP_BMP_READER_H

#include <cstdint>
#include <memory>

#include "bmp/bmp_layout.h"
#include "bmp/byte_stream.h"
#include "bwshade/load_report.h"

namespace bwshade {

class RleRows;

class BmpReader {
 public:
  // The reader's buffer holds about bufferBytes of rows (at least one row); it grows to that as
  // the data arrives, so a file far shorter than it declares costs little.
  BmpReader(ByteSource& source, const LoadOptions& options,
            std::size_t bufferBytes = kStreamingBufferBytes);
  BmpReader(ByteSource& source, BmpDialect dialect,
            std::size_t bufferBytes = kStreamingBufferBytes);
  ~BmpReader();
  BmpReader(const BmpReader&) = delete;
  BmpReader& operator=(const BmpReader&) = delete;

  // Reads and judges the headers, takes the colour table or masks and moves to the pixel data.
  // The outcome is kLoaded when the rows can be read, else the reason of the refusal.
  LoadReport ReadHeaders();
  // After ReadHeaders: the headers were read in full, so a load sets the image's resolution.
  bool HeadersComplete() const { return headersComplete; }
  const BmpLayout& Layout() const { return layout; }

  // Gives the next rows in file order, Layout().width pixels each, at most maxRows; 0 once all
  // Layout().height rows were given. Rows past the end of the data come filled as the strict load
  // fills them: white with alpha 0, at 16 bits the last whole word repeated.
  int ReadPixelRows(Pixel* rows, int maxRows);
  // For plain rows of 24 or 32 bits (kBytes24, kBytes32): the next whole rows as the file stores
  // them, in the reader's own buffer (Layout().rowLength bytes each, at most RowsPerRead); count is
  // 0 at the end or at a cut, after which ReadPixelRows gives the rest as the load fills it.
  std::uint8_t* ReadStoredRows(int& count);
  // The image row (0 at the top) of the fileRow-th row given.
  int RowY(int fileRow) const { return layout.topDown ? fileRow : layout.height - 1 - fileRow; }
  // How many rows one call gives at the most, as the reader's own buffer holds them.
  int RowsPerRead() const { return rowsPerRead; }
  // After the last row: kLoaded, or kRowsCutShort with the rows the data held; kOutOfMemory
  // (systemError ENOMEM) once the reader's block could not grow, after which no row comes.
  LoadReport Report() const { return report; }

 private:
  class RowDecoder;

  int ReadPlainRows(Pixel* rows, int maxRows);
  int ReadRleRows(Pixel* rows, int maxRows);
  int FillRows(Pixel* rows, int maxRows);
  int ReadWholeRows(int maxRows);
  std::size_t ReadIntoBlock(std::size_t wanted);
  bool GrowBlock(std::size_t wanted);
  void FillCutRow(int wholeRows, std::size_t partialBytes, Pixel* partialRow);

  ByteSource& source;
  BmpDialect dialect;
  std::int64_t maxPixels;
  std::size_t bufferBytes;
  BmpLayout layout;
  LoadReport report;
  bool headersComplete = false;
  int rowsGiven = 0;
  std::size_t lastRead = 0;
  int rowsPerRead = 0;
  bool cut = false;
  Pixel fillColour{255, 255, 255, 0};
  std::unique_ptr<std::uint8_t[]> block;  // plain rows as stored; RLE rows need none
  std::size_t blockCapacity = 0;
  std::unique_ptr<RowDecoder> decoder;
  std::unique_ptr<RleRows> rle;  // the RLE8, RLE4 and RLE24 rows of the variants
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_BMP_READER_H
