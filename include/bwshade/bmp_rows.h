// Reading and writing a BMP picture row by row, in memory of a few rows whatever its size. These
// are the codec that the loads, the saves and the export use themselves.
#ifndef BWSHADE_BMP_ROWS_H
#define BWSHADE_BMP_ROWS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bwshade/bmp_save_options.h"
#include "bwshade/load_report.h"
#include "bwshade/pixel.h"

namespace bwshade {

// Reads a picture's headers on construction, then its rows in file order as whole pixels, in
// memory of a few rows and as the loads of bwshade/raster_image.h read them (the same dialects,
// limits, row fills and reports).
class BmpRowReader {
 public:
  // A null path, null data of a nonzero size or a null stream cannot be opened (kCannotOpen).
  BmpRowReader(const char* path, const LoadOptions& options);
  BmpRowReader(const std::uint8_t* data, std::size_t size, const LoadOptions& options);
  // Reads from the stream's current position (run-length coded data may be read a little beyond
  // the picture's end); the stream stays the caller's.
  BmpRowReader(std::FILE* stream, const LoadOptions& options);
  ~BmpRowReader();
  BmpRowReader(const BmpRowReader&) = delete;
  BmpRowReader& operator=(const BmpRowReader&) = delete;

  // After construction: kLoaded when rows can be read, else why not. After the last row:
  // kLoaded, or kRowsCutShort with the rows present.
  const LoadReport& Report() const;
  // The picture as a load would give it; 0 (and ReadRows gives nothing) once it was refused.
  int Width() const;
  int Height() const;
  int BitDepth() const;
  int PaletteSize() const;
  Pixel PaletteEntry(int index) const;
  // Pixels per metre as the file holds them (0: unset).
  int HorizontalResolution() const;
  int VerticalResolution() const;
  // The next rows in file order, Width() pixels each: maxRows of them, fewer only at the end or
  // once memory ran out (Report() then kOutOfMemory);
  // 0 after the last (and for null rows).
  int ReadRows(Pixel* rows, int maxRows);
  // The image row (0 at the top) of file row fileRow (0 the first row in the file), read or not:
  // Height() - 1 - fileRow for bottom-up files, fileRow for top-down ones; -1 for a fileRow
  // outside 0 to Height() - 1, and so for every fileRow once the picture was refused.
  int RowY(int fileRow) const;

 private:
  class State;
  std::unique_ptr<State> state;
};

// Writes a picture row by row: the rows come in file order (bottom row first; top row first with
// options.topDown), width pixels each. Any width and height a BMP file can hold (the file within
// 4 GiB), in memory of a few rows; the bytes are those a save of the same picture writes.
// Every call fails, and Finish with it, when the arguments are not a picture (sides below 1, a
// depth other than 1, 2, 4, 8, 16, 24 or 32, an indexed depth without palette) or the output could
// not be had; rows given as nullptr with a count fail.
class BmpRowWriter {
 public:
  // depth 1, 2, 4 or 8 takes the table of palette (at least 2^depth entries, copied; nearest
  // colours as NearestPaletteIndex); 16, 24 and 32 take none (nullptr). Depth 2 writes the
  // four-colour rows that the loads read into a 4-bit image.
  // To a path: the rows go into a new file beside it (so its folder must be writable), which a
  // successful Finish renames into path's place, a symbolic link there included. Without it (or
  // when it fails) the new file is removed and whatever was at path stays as it was. A form that
  // cannot be written (runLength with topDown) touches nothing.
  BmpRowWriter(const char* path, int width, int height, int depth, const Pixel* palette,
               const BmpSaveOptions& options);
  // Into bytes, which are emptied first and must outlive the writer; cut shorter while it
  // writes, they take nothing more.
  BmpRowWriter(std::vector<std::uint8_t>& bytes, int width, int height, int depth,
               const Pixel* palette, const BmpSaveOptions& options);
  // Writes from the stream's current position; the stream stays the caller's. Run-length coded
  // rows need a stream that seeks (their sizes are written at Finish), as does WriteRowsAt.
  BmpRowWriter(std::FILE* stream, int width, int height, int depth, const Pixel* palette,
               const BmpSaveOptions& options);
  ~BmpRowWriter();
  BmpRowWriter(const BmpRowWriter&) = delete;
  BmpRowWriter& operator=(const BmpRowWriter&) = delete;

  // Before the first row: the resolution in pixels per metre written in the header, as a save
  // writes an image's (0: unset). The default is unset; after the first row it changes nothing.
  void SetResolution(int horizontal, int vertical);
  // The next count rows, after those written last; false when a byte could not be written.
  bool WriteRows(const Pixel* rows, int count);
  // Uncompressed forms on a seekable output (memory, a file): rows placed at their own offset as
  // file rows fileRow on, in any order, a row written again replacing what it held. Elsewhere,
  // or outside the picture, it fails writing nothing; the writer stays usable.
  bool WriteRowsAt(int fileRow, const Pixel* rows, int count);
  // True when every row was given and every byte written and flushed; the bytes are those that
  // SaveToFile writes for the same image, resolution and options. A stream is left at the end
  // of the picture. Without it (or when it fails) memory and a stream hold what was written so
  // far.
  bool Finish();

 private:
  class State;
  std::unique_ptr<State> state;
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_ROWS_H
