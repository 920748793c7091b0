// The standard 8-bit table's grid, for error diffusion, where each pixel's choice waits on the
// one before: exactly what the plain scan gives.
#ifndef BWSHADE_UTILITIES_DITHER_CHOICES_H
#define BWSHADE_UTILITIES_DITHER_CHOICES_H

#include <algorithm>
#include <cstdint>

#include "bmp/standard_palettes.h"
#include "bwshade/pixel.h"

namespace bwshade {

// The standard 8-bit table's grid: each channel's nearest grid level, the lower one at a tie,
// and its part of the entry's index (red counts 1, green 8, blue 64, so the lower level is the
// lower index); which entries the fixed colours left with their grid colour; and which of those
// are the table's answer for every colour whose grid entry they are.
class StandardGrid {
 public:
  StandardGrid() {
    Pixel standard[256];
    FillStandardTable(8, standard);
    for (int entry = 0; entry < 256; ++entry) {
      const Pixel grid = GridColour(entry);
      keepsGridColour[entry] = standard[entry].blue == grid.blue &&
                               standard[entry].green == grid.green &&
                               standard[entry].red == grid.red;
    }
    for (int entry = 0; entry < 256; ++entry) {
      answersItsBox[entry] = keepsGridColour[entry] && BeatsTheFixedColours(standard, entry);
    }
    for (int c = 0; c < 3; ++c) {
      for (int level = 0; level < 256; ++level) {
        const int step = std::min((level + kSteps[c] / 2 - 1) / kSteps[c], kTopSteps[c]);
        levels[c][level] = static_cast<std::uint8_t>(step * kSteps[c]);
        indexParts[c][level] = static_cast<std::uint8_t>(step * kIndexWeights[c]);
      }
    }
  }

  std::uint8_t levels[3][256];
  std::uint8_t indexParts[3][256];
  bool keepsGridColour[256];
  bool answersItsBox[256];

 private:
  // Blue, green and red.
  static constexpr int kSteps[3] = {64, 32, 32};
  static constexpr int kTopSteps[3] = {3, 7, 7};
  static constexpr int kIndexWeights[3] = {64, 8, 1};

  static int GridStep(int entry, int c) { return entry / kIndexWeights[c] % (kTopSteps[c] + 1); }
  static int Channel(const Pixel& colour, int c) {
    return c == 0 ? colour.blue : c == 1 ? colour.green : colour.red;
  }
  static Pixel GridColour(int entry) {
    return Pixel{static_cast<std::uint8_t>(GridStep(entry, 0) * kSteps[0]),
                 static_cast<std::uint8_t>(GridStep(entry, 1) * kSteps[1]),
                 static_cast<std::uint8_t>(GridStep(entry, 2) * kSteps[2]), 0};
  }

  // Whether the grid entry is nearer than each entry that holds a fixed colour, or as near with
  // the lower index, at every colour whose grid entry it is: among the grid's entries it is the
  // nearest there, the lowest index among equals. The difference of two squared distances is
  // linear along each axis, so its largest value over the box is the sum of each axis's larger end.
  bool BeatsTheFixedColours(const Pixel* standard, int entry) const {
    for (int fixed = 0; fixed < 256; ++fixed) {
      if (keepsGridColour[fixed]) continue;
      int largest = 0;
      for (int c = 0; c < 3; ++c) {
        const int step = GridStep(entry, c);
        const int level = step * kSteps[c];
        const int low = step == 0 ? 0 : level - kSteps[c] / 2 + 1;
        const int high = step == kTopSteps[c] ? 255 : level + kSteps[c] / 2;
        const int other = Channel(standard[fixed], c);
        const auto difference = [level, other](int v) {
          return (v - level) * (v - level) - (v - other) * (v - other);
        };
        largest += std::max(difference(low), difference(high));
      }
      if (largest > 0 || (largest == 0 && fixed < entry)) return false;
    }
    return true;
  }
};

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_DITHER_CHOICES_H
