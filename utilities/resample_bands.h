// The resamplers' threads: target rows cut into bands that run side by side. Each band writes
// only its own rows, so the bytes are the same for every count.
#ifndef BWSHADE_UTILITIES_RESAMPLE_BANDS_H
#define BWSHADE_UTILITIES_RESAMPLE_BANDS_H

#include <functional>

namespace bwshade {

// Runs work(firstRow, endRow) over rows rows cut into min(threads, rows, 64) consecutive bands
// (at least one), all but the first on threads of their own. Where a thread cannot be started
// its band runs on the calling thread, after the first. Returns when every band is done.
void RunInBands(int rows, int threads, const std::function<void(int, int)>& work);

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_RESAMPLE_BANDS_H
