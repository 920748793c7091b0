// Writes the blue-noise matrix that ordered dithering uses, as the C++ initialiser the library
// includes: make_blue_noise > utilities/blue_noise_matrix.inc
#include <cstdio>

#include "utilities/blue_noise_generator.h"

int main() {
  const std::vector<std::uint16_t> ranks = bwshade::GenerateBlueNoise();
  std::printf(
      "// Made by utilities/make_blue_noise: 64 x 64 void-and-cluster ranks, rows from the top.\n");
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    std::printf("%u,%s", static_cast<unsigned>(ranks[i]), i % 16 == 15 ? "\n" : " ");
  }
  return 0;
}
