// The standard 8-bit table's grid, for error diffusion, where each pixel's choice waits on the
// one before: exactly what the plain scan gives.
#ifndef BWSHADE_UTILITIES_DITHER_CHOICES_H
#define BWSHADE_UTILITIES_DITHER_CHOICES_H

#include <algorithm>
#include <cstdint>

#include "bmp/standard_palettes.h"
#include "bwshade/pixel.h"

namespace bwshade {

// The standard 8-bit table is an 8 x 8 x 4 grid but for twenty fixed colours that replace some of
// its entries. For each channel and each sum a pixel and its shares can reach (-255 to 510), one
// word, for one load on the path each pixel waits on: the sum clamped to 0..255 less that level's
// nearest grid level (the lower one at a tie), and two parts that the three channels' words add
// up: the grid entry's index and the number of the small cube of colours (8 levels a side, ending
// on multiples of 8, where the grid's halfway levels fall) that holds the clamped colour. Which
// cubes the grid entry answers whole, for one bit test off that path.
class StandardGrid {
 public:
  static constexpr int kLowestSum = -255;
  static constexpr int kHighestSum = 510;
  static constexpr int kCubesPerAxis = 33;
  static constexpr int kCubes = kCubesPerAxis * kCubesPerAxis * kCubesPerAxis;
  // Blue, green and red: the levels between the grid's levels, and the highest grid level's step.
  static constexpr int kSteps[3] = {64, 32, 32};
  static constexpr int kTopSteps[3] = {3, 7, 7};

  // The grid of the process, made at its first use.
  static const StandardGrid& Get() {
    static const StandardGrid grid;
    return grid;
  }

  // The step of a channel (0 blue, 1 green, 2 red) at a sum.
  std::int32_t Step(int c, int sum) const { return steps[c][sum - kLowestSum]; }
  // From a step: the clamped level less the grid level.
  static int Error(std::int32_t step) { return step >> kErrorShift; }
  // From the sum of the three channels' steps: the grid entry and the cube.
  static int Entry(std::uint32_t steps) { return static_cast<int>(steps & 0xFFu); }
  static int Cube(std::uint32_t steps) { return static_cast<int>(steps >> kCubeShift & 0xFFFFu); }
  // Whether the grid entry is the table's answer for every colour of the cube.
  bool AnswersCube(int cube) const { return (answers[cube >> 5] >> (cube & 31) & 1u) != 0; }

 private:
  // Blue, green and red. An entry's index counts red 1, green 8, blue 64, so the lower level is
  // the lower index, and the parts add up to at most 255 in the low byte; cube numbers, at most
  // 35936, take the next 16 bits, and the error, -63 to 63, the top byte.
  static constexpr int kIndexWeights[3] = {64, 8, 1};
  static constexpr int kCubeWeights[3] = {1, kCubesPerAxis, kCubesPerAxis* kCubesPerAxis};
  static constexpr int kCubeShift = 8;
  static constexpr int kErrorShift = 24;

  std::int32_t steps[3][kHighestSum - kLowestSum + 1];
  std::uint32_t answers[(kCubes + 31) / 32] = {};

  StandardGrid() {
    Pixel standard[256];
    FillStandardTable(8, standard);
    bool keepsGridColour[256];
    Pixel fixedColours[256];
    int fixedEntries[256];
    int fixedCount = 0;
    for (int entry = 0; entry < 256; ++entry) {
      keepsGridColour[entry] = SameColour(standard[entry], GridColour(entry));
      if (keepsGridColour[entry]) continue;
      fixedColours[fixedCount] = standard[entry];
      fixedEntries[fixedCount++] = entry;
    }
    for (int c = 0; c < 3; ++c) {
      for (int sum = kLowestSum; sum <= kHighestSum; ++sum) {
        const int level = std::clamp(sum, 0, 255);
        const int step = GridStep(c, level);
        steps[c][sum - kLowestSum] = (level - step * kSteps[c]) * (1 << kErrorShift) +
                                     CubeOf(level) * kCubeWeights[c] * (1 << kCubeShift) +
                                     step * kIndexWeights[c];
      }
    }
    // Most grid entries answer their whole grid box, and so each cube of it, at one test.
    bool answersBox[256];
    for (int entry = 0; entry < 256; ++entry) {
      int low[3], high[3];
      for (int c = 0; c < 3; ++c) {
        const int level = IndexStep(entry, c) * kSteps[c];
        low[c] = IndexStep(entry, c) == 0 ? 0 : level - kSteps[c] / 2 + 1;
        high[c] = IndexStep(entry, c) == kTopSteps[c] ? 255 : level + kSteps[c] / 2;
      }
      answersBox[entry] =
          keepsGridColour[entry] &&
          BeatsTheFixedColours(fixedColours, fixedEntries, fixedCount, entry, low, high);
    }
    int cube = 0;
    int low[3], high[3];
    for (int red = 0; red < kCubesPerAxis; ++red) {
      CubeLevels(red, low[2], high[2]);
      for (int green = 0; green < kCubesPerAxis; ++green) {
        CubeLevels(green, low[1], high[1]);
        for (int blue = 0; blue < kCubesPerAxis; ++blue, ++cube) {
          CubeLevels(blue, low[0], high[0]);
          int entry = 0;
          for (int c = 0; c < 3; ++c) entry += GridStep(c, high[c]) * kIndexWeights[c];
          if (answersBox[entry] ||
              (keepsGridColour[entry] &&
               BeatsTheFixedColours(fixedColours, fixedEntries, fixedCount, entry, low, high))) {
            answers[cube >> 5] |= 1u << (cube & 31);
          }
        }
      }
    }
  }

  static bool SameColour(const Pixel& a, const Pixel& b) {
    return a.blue == b.blue && a.green == b.green && a.red == b.red;
  }
  static int CubeOf(int level) { return (level + 7) >> 3; }
  static void CubeLevels(int cube, int& low, int& high) {
    low = std::max(cube * 8 - 7, 0);
    high = std::min(cube * 8, 255);
  }
  static int GridStep(int c, int level) {
    return std::min((level + kSteps[c] / 2 - 1) / kSteps[c], kTopSteps[c]);
  }
  static int IndexStep(int entry, int c) { return entry / kIndexWeights[c] % (kTopSteps[c] + 1); }
  static int Channel(const Pixel& colour, int c) {
    return c == 0 ? colour.blue : c == 1 ? colour.green : colour.red;
  }
  static Pixel GridColour(int entry) {
    return Pixel{static_cast<std::uint8_t>(IndexStep(entry, 0) * kSteps[0]),
                 static_cast<std::uint8_t>(IndexStep(entry, 1) * kSteps[1]),
                 static_cast<std::uint8_t>(IndexStep(entry, 2) * kSteps[2]), 0};
  }

  // Whether the grid entry is nearer than each of the entries that hold a fixed colour, or as near
  // with the lower index, at every colour of the box low..high, which lies within the entry's grid
  // box: among the grid's entries it is the nearest there, the lowest index among equals. The
  // difference of two squared distances is linear along each axis, so its largest value over the
  // box is the sum of each axis's larger end.
  static bool BeatsTheFixedColours(const Pixel* fixedColours, const int* fixedEntries,
                                   int fixedCount, int entry, const int* low, const int* high) {
    for (int k = 0; k < fixedCount; ++k) {
      int largest = 0;
      for (int c = 0; c < 3; ++c) {
        const int level = IndexStep(entry, c) * kSteps[c];
        const int other = Channel(fixedColours[k], c);
        const auto difference = [level, other](int v) {
          return (v - level) * (v - level) - (v - other) * (v - other);
        };
        largest += std::max(difference(low[c]), difference(high[c]));
      }
      if (largest > 0 || (largest == 0 && fixedEntries[k] < entry)) return false;
    }
    return true;
  }
};

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_DITHER_CHOICES_H
