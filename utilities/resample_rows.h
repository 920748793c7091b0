// Resampling a picture as its rows arrive: each source row is filtered across as it comes and
// kept only while a target row still needs it, so a picture of any height is resampled in the
// memory of one filter window of rows. The whole-image Resample is built on it.
#ifndef BWSHADE_UTILITIES_RESAMPLE_ROWS_H
#define BWSHADE_UTILITIES_RESAMPLE_ROWS_H

#include <cstdint>
#include <vector>

#include "bwshade/pixel.h"
#include "bwshade/resample.h"
#include "utilities/resample_taps.h"

namespace bwshade {

struct ResampleShape {
  int sourceWidth;
  int sourceHeight;
  int targetWidth;
  int targetHeight;
  ResampleBox box;  // within the source picture
  ResampleFilter filter;
};

// The whole source onto the target.
ResampleShape WholePictureShape(int sourceWidth, int sourceHeight, int targetWidth,
                                int targetHeight, ResampleFilter filter);

// The order of the rows, both source and target: top row first, or bottom row first (the order
// of a bottom-up BMP file). Either gives the same bytes.
enum class RowOrder { kTopFirst, kBottomFirst };

class ResampleRows {
 public:
  // Every target row (sides at least 1).
  ResampleRows(const ResampleShape& shape, RowOrder order);
  // Target rows firstRow to endRow - 1 only (0 <= firstRow < endRow <= targetHeight), the same
  // bytes as those rows of the whole: bands of one picture can run on threads of their own.
  ResampleRows(const ResampleShape& shape, RowOrder order, int firstRow, int endRow);

  // False when there was no memory; then nothing else may be called.
  bool IsReady() const;
  // The source rows come one after another, each once, in the order. Whether the next one is
  // read at all: when not, AddSourceRow takes a null row for it.
  bool WantsSourceRow() const;
  // The next source row, sourceWidth pixels. Every ready target row must be taken first.
  void AddSourceRow(const Pixel* row);
  // Whether the next target row has all its source rows; which row that is (0 at the top).
  bool HasTargetRow() const;
  int NextTargetY() const;
  // The next target row into row, targetWidth pixels.
  void TakeTargetRow(Pixel* row);
  // Every target row of the band taken.
  bool IsFinished() const;
  // How many source rows, filtered across, it holds: the widest window of the band's rows.
  int HeldRows() const;

 private:
  std::int16_t* HeldRow(int sourceY);

  ResampleShape shape;
  RowOrder order;
  ResampleTaps across;
  ResampleTaps down;
  int firstRow;
  int endRow;
  int nextSource;  // source row y of the next row to come
  int nextTarget;  // target row y of the next row to give
  int heldRows = 0;
  std::vector<std::int16_t> held;  // heldRows filtered rows, 4 channels a pixel
  std::vector<std::int32_t> sums;  // one target row's sums
  bool ready = false;
};

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_RESAMPLE_ROWS_H
