// The whole image goes through the row resampler, top row first: rows are gathered from the
// column storage a block at a time and the target rows stored back the same way. Threads take
// bands of target rows, each with a resampler of its own that reads only the band's source rows.
#include "bwshade/resample.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "image/column_rows.h"
#include "image/storage_access.h"
#include "utilities/resample_bands.h"
#include "utilities/resample_image.h"

namespace bwshade {
namespace {

// Rows moved between the column storage and the resampler at once.
constexpr int kBlockRows = 16;

struct Job {
  const RasterImage& source;
  RasterImage& target;
  const ResampleShape& shape;
  std::atomic<bool>& failed;
};

// Target rows firstRow to endRow - 1.
bool ResampleBand(const Job& job, int firstRow, int endRow) {
  ResampleRows rows(job.shape, RowOrder::kTopFirst, firstRow, endRow);
  if (!rows.IsReady()) return false;
  std::vector<Pixel> sourceBlock;
  std::vector<Pixel> targetBlock;
  try {
    sourceBlock.resize(static_cast<std::size_t>(job.shape.sourceWidth) * kBlockRows);
    targetBlock.resize(static_cast<std::size_t>(job.shape.targetWidth) * kBlockRows);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto sourceRow = [&](int k) {
    return sourceBlock.data() +
           static_cast<std::size_t>(k) * static_cast<std::size_t>(job.shape.sourceWidth);
  };
  int stored = 0;  // target rows waiting in targetBlock
  int storedFirst = firstRow;
  for (int y = 0; y < job.shape.sourceHeight && !rows.IsFinished(); y += kBlockRows) {
    const int count = std::min(kBlockRows, job.shape.sourceHeight - y);
    bool gathered = false;
    for (int k = 0; k < count; ++k) {
      if (rows.WantsSourceRow() && !gathered) {
        GatherRows(job.source, sourceRow(0), count, y, 1);
        gathered = true;
      }
      rows.AddSourceRow(gathered ? sourceRow(k) : nullptr);
      while (rows.HasTargetRow()) {
        rows.TakeTargetRow(targetBlock.data() +
                           static_cast<std::size_t>(stored) *
                               static_cast<std::size_t>(job.shape.targetWidth));
        if (++stored == kBlockRows) {
          StoreRows(job.target, targetBlock.data(), stored, storedFirst, 1);
          storedFirst += stored;
          stored = 0;
        }
      }
    }
  }
  if (stored > 0) StoreRows(job.target, targetBlock.data(), stored, storedFirst, 1);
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
