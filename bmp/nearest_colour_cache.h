// The encoders' nearest colour cache, shared by the indexed encoders so that a remembered answer
// is found inline.
#ifndef BWSHADE_BMP_NEAREST_COLOUR_CACHE_H
#define BWSHADE_BMP_NEAREST_COLOUR_CACHE_H

#include <cstdint>

#include "bwshade/raster_image.h"

namespace bwshade {

constexpr int kCellBits = 4;  // 16 x 16 x 16 cells of 16 levels per channel
constexpr int kCellCount = 1 << (3 * kCellBits);
constexpr int kMaxEntries = 256;
// Answers remembered per colour: pictures repeat colours, and a remembered answer costs no
// unpredictable branches, unlike a scan. 2^15 slots leave a 256-colour table few collisions.
constexpr int kMemoBits = 15;
constexpr int kMemoSize = 1 << kMemoBits;

// For each cell of colour space, the entries that can be nearest to some colour in it, in index
// order: every colour of the cell lies within the smallest farthest distance of an entry, so an
// entry whose nearest distance exceeds that can never win or tie. Cells are filled on first use.
struct RasterImage::NearestColourCache {
  int entries = 0;
  Pixel table[kMaxEntries];
  short candidateCount[kCellCount];  // -1: not filled yet
  std::uint8_t candidates[kCellCount][kMaxEntries];
  std::uint32_t memoKeys[kMemoSize];  // 0: empty
  std::uint8_t memoAnswers[kMemoSize];

  bool Holds(const Pixel* palette, int count) const;
  void Reset(const Pixel* palette, int count);
  void FillCell(int cell);
  // The nearest entry, found from the colour's cell.
  std::uint8_t Search(const Pixel& colour);

  std::uint8_t Nearest(const Pixel& colour) {
    // The channels with a bit above them, so that no key is the zero of an empty slot.
    const std::uint32_t key = std::uint32_t{colour.blue} | std::uint32_t{colour.green} << 8 |
                              std::uint32_t{colour.red} << 16 | std::uint32_t{1} << 24;
    const auto slot = static_cast<int>((key * 2654435761u) >> (32 - kMemoBits));
    if (memoKeys[slot] != key) {
      memoKeys[slot] = key;
      memoAnswers[slot] = Search(colour);
    }
    return memoAnswers[slot];
  }
};

inline std::uint8_t RasterImage::CachedNearestPaletteIndex(const Pixel& colour) const {
  // Without the cache the plain scan gives the same answers.
  if (nearestColourCache == nullptr) return NearestPaletteIndex(colour);
  return nearestColourCache->Nearest(colour);
}

}  // namespace bwshade

#endif  // BWSHADE_BMP_NEAREST_COLOUR_CACHE_H
