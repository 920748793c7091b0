// Dithering a picture one row at a time, in the order a BMP file stores its rows, so that a
// picture can be dithered as it streams: error diffusion holds the errors of only the rows it
// still reaches (one row ahead for Floyd-Steinberg, two for Atkinson, Jarvis, Stucki and
// Sierra), and a 176 KiB map of the entries each small cube of colours takes. One ditherer
// serves one picture on one thread.
#ifndef BWSHADE_UTILITIES_DITHER_ROWS_H
#define BWSHADE_UTILITIES_DITHER_ROWS_H

#include <cstdint>
#include <memory>

#include "bwshade/dither.h"
#include "bwshade/pixel.h"

namespace bwshade {

// True for the error-diffusion methods, which take a picture's rows from the bottom row up.
bool Diffuses(DitherMethod method);

class DitherRows {
 public:
  // For pictures of width x height pixels (both at least 1) and a table of count entries (1 to
  // 256), copied here, with the method, gamma and light of options as Dither takes them.
  DitherRows(const DitherOptions& options, int width, int height, const Pixel* table, int count);
  DitherRows(DitherMethod method, int width, int height, const Pixel* table, int count);
  ~DitherRows();
  DitherRows(const DitherRows&) = delete;
  DitherRows& operator=(const DitherRows&) = delete;

  // False when there was no memory for its rows or the gamma lies outside 0.1 to 10; then no
  // row may be given.
  bool IsReady() const;
  // Image row y (0 at the top): each of its width pixels becomes the table entry chosen for it,
  // whose index goes to indices. Error diffusion takes the rows in file order, bottom row first
  // (y = height - 1, then upwards), each once; nearest colours and ordered dithering take rows
  // in any order.
  void DitherRow(Pixel* row, int y, std::uint8_t* indices);
  // The same for row y of an image held column by column: pixel x is columns[x][y].
  void DitherColumnsRow(Pixel* const* columns, int y, std::uint8_t* indices);

  struct State;

 private:
  template <typename Row>
  void DitherAnyRow(Row row, int y, std::uint8_t* indices);

  std::unique_ptr<State> state;
};

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_DITHER_ROWS_H
