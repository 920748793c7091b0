#include "utilities/blue_noise_generator.h"

#include <cstdlib>

#include "utilities/tone_curves.h"

namespace bwshade {
namespace {

constexpr int kSide = kBlueNoiseSide;
constexpr int kPlaces = kSide * kSide;
// e^(-1 / (2 x 1.5^2)): the Gaussian's factor per unit of squared distance.
constexpr double kGaussianBase = 0.8007374029168081;

class Pattern {
 public:
  Pattern() : weights(kPlaces), energy(kPlaces, 0), set(kPlaces, false) {
    for (int dy = 0; dy < kSide; ++dy) {
      for (int dx = 0; dx < kSide; ++dx) {
        const int wx = std::min(dx, kSide - dx);
        const int wy = std::min(dy, kSide - dy);
        weights[static_cast<std::size_t>(dy * kSide + dx)] = static_cast<std::int64_t>(
            65536.0 * Power(kGaussianBase, static_cast<double>(wx * wx + wy * wy)) + 0.5);
      }
    }
  }

  bool IsSet(int place) const { return set[static_cast<std::size_t>(place)]; }

  void Flip(int place) {
    const bool adding = !IsSet(place);
    set[static_cast<std::size_t>(place)] = adding;
    const int px = place % kSide;
    const int py = place / kSide;
    for (int y = 0; y < kSide; ++y) {
      const int dy = (y - py + kSide) % kSide;
      for (int x = 0; x < kSide; ++x) {
        const std::int64_t w =
            weights[static_cast<std::size_t>(dy * kSide + (x - px + kSide) % kSide)];
        energy[static_cast<std::size_t>(y * kSide + x)] += adding ? w : -w;
      }
    }
  }

  // The set place of most energy (the tightest cluster) or the clear place of least (the largest
  // void), the lowest place among equals.
  int TightestCluster() const { return Extreme(true); }
  int LargestVoid() const { return Extreme(false); }

 private:
  int Extreme(bool ofSet) const {
    int best = -1;
    for (int place = 0; place < kPlaces; ++place) {
      if (IsSet(place) != ofSet) continue;
      const std::int64_t e = energy[static_cast<std::size_t>(place)];
      if (best < 0 || (ofSet ? e > energy[static_cast<std::size_t>(best)]
                             : e < energy[static_cast<std::size_t>(best)])) {
        best = place;
      }
    }
    return best;
  }

  std::vector<std::int64_t> weights;  // by offset (dy mod side) x side + dx mod side
  std::vector<std::int64_t> energy;
  std::vector<bool> set;
};

// A tenth of the places from a 32-bit linear congruential generator (Numerical Recipes').
Pattern StartingPattern(int& count) {
  Pattern pattern;
  std::uint32_t state = 1;
  count = 0;
  while (count < kPlaces / 10) {
    state = state * 1664525u + 1013904223u;
    const int place = static_cast<int>(state >> 20);  // 12 bits: 0 to 4095
    if (pattern.IsSet(place)) continue;
    pattern.Flip(place);
    ++count;
  }
  for (;;) {
    const int cluster = pattern.TightestCluster();
    pattern.Flip(cluster);
    const int hole = pattern.LargestVoid();
    pattern.Flip(hole);
    if (hole == cluster) break;
  }
  return pattern;
}

}  // namespace

std::vector<std::uint16_t> GenerateBlueNoise() {
  std::vector<std::uint16_t> ranks(kPlaces);
  int count = 0;
  const Pattern start = StartingPattern(count);
  Pattern shrinking = start;
  for (int rank = count - 1; rank >= 0; --rank) {
    const int place = shrinking.TightestCluster();
    shrinking.Flip(place);
    ranks[static_cast<std::size_t>(place)] = static_cast<std::uint16_t>(rank);
  }
  // Past half the places the largest void of the set points is the tightest cluster of the clear
  // ones, whose energy is the constant total less theirs: one rule fills the rest.
  Pattern growing = start;
  for (int rank = count; rank < kPlaces; ++rank) {
    const int place = growing.LargestVoid();
    growing.Flip(place);
    ranks[static_cast<std::size_t>(place)] = static_cast<std::uint16_t>(rank);
  }
  return ranks;
}

}  // namespace bwshade
