// Dithering a picture one row at a time, in the order a BMP file stores its rows, so that a
// picture can be dithered as it streams: error diffusion holds the errors of only the rows it
// still reaches (one row ahead for Floyd-Steinberg, two for Atkinson), and a 176 KiB map of the
// entries each small cube of colours takes. One ditherer serves one picture on one thread.
#ifndef BWSHADE_UTILITIES_DITHER_ROWS_H
#define BWSHADE_UTILITIES_DITHER_ROWS_H

#include <cstdint>
#include <memory>

#include "bwshade/dither.h"
#include "bwshade/pixel.h"

namespace bwshade {

class DitherRows {
 public:
  // For pictures of width x height pixels (both at least 1) and a table of count entries (1 to
  // 256), copied here. Colours are chosen as a save chooses them (the lowest index among equals).
  DitherRows(DitherMethod method, int width, int height, const Pixel* table, int count);
  ~DitherRows();
  DitherRows(const DitherRows&) = delete;
  DitherRows& operator=(const DitherRows&) = delete;

  // False when there was no memory for its rows; then no row may be given.
  bool IsReady() const;
  // Image row y (0 at the top): each of its width pixels becomes the table entry chosen for it,
  // whose index goes to indices. Error diffusion takes the rows in file order, bottom row first
  // (y = height - 1, then upwards), each once; kNearest and kBayer8 take rows in any order.
  void DitherRow(Pixel* row, int y, std::uint8_t* indices);
  // The same for row y of an image held column by column: pixel x is columns[x][y].
  void DitherColumnsRow(Pixel* const* columns, int y, std::uint8_t* indices);

  struct Errors;

 private:
  template <typename Row>
  void DitherAnyRow(Row row, int y, std::uint8_t* indices);
  template <typename Row>
  void DiffusedRow(Row row, int fileRow, std::uint8_t* indices);
  template <typename Kernel, typename Row>
  void DiffuseWithTable(Row row, int fileRow, std::uint8_t* indices);

  DitherMethod method;
  int width;
  int height;
  int entries;
  Pixel table[256];
  int bayerOffsets[64];  // by (y mod 8) * 8 + x mod 8
  std::unique_ptr<Errors> errors;
};

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_DITHER_ROWS_H
