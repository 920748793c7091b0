// Times Resample in process on a loaded picture, as pillow_peer.py times Pillow's resize: the
// median of RUNS calls, each on a fresh copy of the picture (the copy is not timed). Prints the
// median in milliseconds.
//
// Usage: resample_time IN WIDTH HEIGHT [THREADS [RUNS]]   (Lanczos-3; default 1 thread, 11 runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bwshade/image.h"

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: resample_time IN WIDTH HEIGHT [THREADS [RUNS]]\n");
    return 2;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const int threads = argc >= 5 ? std::atoi(argv[4]) : 1;
  const int runs = argc >= 6 ? std::max(1, std::atoi(argv[5])) : 11;
  bwshade::RasterImage picture;
  if (!picture.LoadFromFile(argv[1])) return 1;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    bwshade::RasterImage image(static_cast<const bwshade::RasterImage&>(picture));
    const auto start = std::chrono::steady_clock::now();
    if (!bwshade::Resample(image, width, height, bwshade::ResampleFilter::kLanczos3, threads)) {
      return 1;
    }
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%.2f\n", times[times.size() / 2]);
  return 0;
}
