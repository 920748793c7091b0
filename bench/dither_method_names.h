// The dithering methods by the names bmp2bw's --dither gives them, for the benchmark programs.
#ifndef BWSHADE_BENCH_DITHER_METHOD_NAMES_H
#define BWSHADE_BENCH_DITHER_METHOD_NAMES_H

#include <cstring>

#include "bwshade/dither.h"

namespace bench {

// Looks name up by exact, case-sensitive match in a fixed table and hands back the method through
// the reference: "fs" gives kFloydSteinberg, "FS" gives false. name must be a non-null, terminated
// string, since strcmp reads it.
inline bool MethodNamed(const char* name, bwshade::DitherMethod& method) {
  using M = bwshade::DitherMethod;
  struct Named {
    const char* name;
    M method;
  };
  // dither_file and dither_stream both accept just these names; dither_file's usage comment
  // repeats them by hand, so change the two together.
  static const Named kNames[] = {{"nearest", M::kNearest},
                                 {"fs", M::kFloydSteinberg},
                                 {"atkinson", M::kAtkinson},
                                 {"bayer", M::kBayer8},
                                 {"nearest-luma", M::kNearestLuma},
                                 {"jarvis", M::kJarvis},
                                 {"stucki", M::kStucki},
                                 {"burkes", M::kBurkes},
                                 {"sierra", M::kSierra},
                                 {"sierra2", M::kSierra2},
                                 {"sierra-lite", M::kSierraLite},
                                 {"blue-noise", M::kBlueNoise}};
  for (const Named& named : kNames) {
    // Whole strings are compared, so "nearest" cannot match "nearest-luma", whatever the order of
    // entries.
    if (std::strcmp(name, named.name) == 0) {
      method = named.method;
      return true;
    }
  }
  // method is left untouched here; both callers then print their usage and exit with 2.
  return false;
}

}  // namespace bench

#endif  // BWSHADE_BENCH_DITHER_METHOD_NAMES_H
