// The whole image goes through the row resampler, top row first: rows are gathered from the
// column storage a block at a time and the target rows stored back the same way. Threads take
// bands of target rows, each with a resampler of its own that reads only the band's source rows.
#include "bwshade/resample.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "image/column_rows.h"
#include "image/storage_access.h"
#include "utilities/resample_bands.h"
#include "utilities/resample_image.h"

namespace bwshade {
namespace {

// Rows moved between the column storage and the resampler at once: up to 16, in 1 MiB or one row.
class RowBlock {
 public:
  explicit RowBlock(int width)
      : width(static_cast<std::size_t>(width)),
        rows(std::max(1, std::min(16, (1 << 18) / width))),
        pixels(this->width * static_cast<std::size_t>(rows)) {}
  int Rows() const { return rows; }
  Pixel* Row(int k) { return pixels.data() + static_cast<std::size_t>(k) * width; }

 private:
  std::size_t width;
  int rows;
  std::vector<Pixel> pixels;
};

struct Job {
  const RasterImage& source;
  RasterImage& target;
  const ResampleShape& shape;
  std::atomic<bool>& failed;
};

// Target rows firstRow to endRow - 1, from the blocks of source rows that the band reads.
void ResampleRowsOf(const Job& job, ResampleRows& rows, RowBlock& in, RowBlock& out, int firstRow) {
  int stored = 0;  // target rows waiting in out
  int storedFirst = firstRow;
  for (int y = 0; y < job.shape.sourceHeight && !rows.IsFinished(); y += in.Rows()) {
    const int count = std::min(in.Rows(), job.shape.sourceHeight - y);
    bool gathered = false;
    for (int k = 0; k < count; ++k) {
      if (rows.WantsSourceRow() && !gathered) {
        GatherRows(job.source, in.Row(0), count, y, 1);
        gathered = true;
      }
      rows.AddSourceRow(gathered ? in.Row(k) : nullptr);
      while (rows.HasTargetRow()) {
        rows.TakeTargetRow(out.Row(stored));
        if (++stored == out.Rows()) {
          StoreRows(job.target, out.Row(0), stored, storedFirst, 1);
          storedFirst += stored;
          stored = 0;
        }
      }
    }
  }
  if (stored > 0) StoreRows(job.target, out.Row(0), stored, storedFirst, 1);
}

bool ResampleBand(const Job& job, int firstRow, int endRow) {
  ResampleRows rows(job.shape, RowOrder::kTopFirst, firstRow, endRow);
  if (!rows.IsReady()) return false;
  try {
    RowBlock in(job.shape.sourceWidth);
    RowBlock out(job.shape.targetWidth);
    ResampleRowsOf(job, rows, in, out, firstRow);
  } catch (const std::exception&) {  // no memory, or more than a vector holds
    return false;
  }
  return true;
}

}  // namespace

bool ResampleImage(RasterImage& image, const ResampleShape& shape, int threads) {
  RasterImage result;
  if (!ImageStorageAccess::ReallocateUnpainted(result, shape.targetWidth, shape.targetHeight)) {
    return false;
  }
  std::atomic<bool> failed{false};
  const Job job{image, result, shape, failed};
  RunInBands(shape.targetHeight, threads, [&job](int firstRow, int endRow) {
    if (!ResampleBand(job, firstRow, endRow)) job.failed = true;
  });
  if (failed) return false;
  const int depth = image.BitDepth() == 32 ? 32 : 24;
  ImageStorageAccess::ExchangePixels(image, result);
  image.ChangeBitDepth(depth);
  return true;
}

bool Resample(RasterImage& image, int width, int height, ResampleFilter filter, int threads) {
  if (!IsStorableSize(width, height)) return false;
  return ResampleImage(
      image, WholePictureShape(image.Width(), image.Height(), width, height, filter), threads);
}

}  // namespace bwshade
