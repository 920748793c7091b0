// Loads a BMP, resamples it with bwshade::Resample and saves it: the whole-process counterpart of
// Pillow's resize(..., LANCZOS), and the maker of the README's zone plate.
//
// Usage: resample_file IN OUT WIDTH HEIGHT [box|triangle|catmull-rom|lanczos [THREADS]]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bwshade/image.h"

namespace {

bool FilterNamed(const char* name, bwshade::ResampleFilter& filter) {
  const struct {
    const char* name;
    bwshade::ResampleFilter filter;
  } kNames[] = {{"box", bwshade::ResampleFilter::kBox},
                {"triangle", bwshade::ResampleFilter::kTriangle},
                {"catmull-rom", bwshade::ResampleFilter::kCatmullRom},
                {"lanczos", bwshade::ResampleFilter::kLanczos3}};
  for (const auto& named : kNames) {
    if (std::strcmp(name, named.name) == 0) {
      filter = named.filter;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bwshade::ResampleFilter filter = bwshade::ResampleFilter::kLanczos3;
  if (argc < 5 || argc > 7 || (argc >= 6 && !FilterNamed(argv[5], filter))) {
    std::fprintf(stderr,
                 "usage: resample_file IN OUT WIDTH HEIGHT [box|triangle|catmull-rom|lanczos "
                 "[THREADS]]\n");
    return 2;
  }
  const int threads = argc == 7 ? std::atoi(argv[6]) : 1;
  bwshade::RasterImage image;
  const bool saved =
      image.LoadFromFile(argv[1]) &&
      bwshade::Resample(image, std::atoi(argv[3]), std::atoi(argv[4]), filter, threads) &&
      image.SaveToFile(argv[2]);
  return saved ? 0 : 1;
}
