// The void-and-cluster method that made the committed blue-noise matrix (blue_noise_matrix.inc):
// not part of the library; make_blue_noise writes the matrix, and a test holds the committed one
// to what this gives.
#ifndef BWSHADE_UTILITIES_BLUE_NOISE_GENERATOR_H
#define BWSHADE_UTILITIES_BLUE_NOISE_GENERATOR_H

#include <cstdint>
#include <vector>

namespace bwshade {

constexpr int kBlueNoiseSide = 64;

// The ranks 0 to 64 x 64 - 1, row by row from the top, of a 64 x 64 tile (wrapping at its
// edges). Energies are sums of a Gaussian (sigma 1.5) in whole units of 2^-16, so the ranks are
// the same on every target; ties go to the lowest position. A seeded pseudo-random tenth of the
// places starts the pattern, relaxed by moving the tightest cluster to the largest void until
// both are one place; then points are taken out of the clusters (ranks below the start's count)
// and put into the voids (the ranks above).
std::vector<std::uint16_t> GenerateBlueNoise();

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_BLUE_NOISE_GENERATOR_H
