// Converting many files, several at a time: results are shown in the order of the inputs, so
// that what a batch prints and writes is the same however many run at once.
#ifndef BWSHADE_TOOLS_BATCH_H
#define BWSHADE_TOOLS_BATCH_H

#include <vector>

#include "tools/conversion.h"
#include "tools/progress.h"

namespace bmp2bw {

// Converts the jobs, `workers` at a time; one job, or one worker, starts no thread. Each job's
// lines go to progress in the jobs' order.
BatchCounts RunBatch(const std::vector<Job>& jobs, int workers, const ConversionOptions& options,
                     Progress& progress);

// The jobs of this process converted so far, counted as they end; any thread may ask.
std::size_t ConvertedSoFar();

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_BATCH_H
