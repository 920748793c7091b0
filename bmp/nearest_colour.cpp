// Matching a pixel to the nearest colour-table entry for indexed saves.
#include <algorithm>
#include <cstring>
#include <new>

#include "bmp/nearest_colour_cache.h"
#include "image/bit_depths.h"

namespace bwshade {
namespace {

constexpr int kCellLevels = 256 >> kCellBits;
// Two entries are compared faster than a cell is filled.
constexpr int kEntriesScannedDirectly = 2;
// Larger than any squared distance (3 x 255^2), so the first entry becomes the first best.
constexpr int kNoDistance = 999999;

int SquaredDistance(const Pixel& entry, const Pixel& colour) {
  const int blue = entry.blue - colour.blue;
  const int green = entry.green - colour.green;
  const int red = entry.red - colour.red;
  return blue * blue + green * green + red * red;
}

// The lowest index among the nearest of the given entries; stops at an exact match.
template <typename Indices>
int NearestOf(const Pixel* table, const Indices& indices, int count, const Pixel& colour) {
  int best = kNoDistance;
  int nearest = 0;
  for (int k = 0; k < count && best != 0; ++k) {
    const int distance = SquaredDistance(table[indices[k]], colour);
    if (distance < best) {
      best = distance;
      nearest = indices[k];
    }
  }
  return nearest;
}

// Only indexed depths hold a table; every other entry reads as the same white, so the first one
// wins and an empty scan's 0 is the answer.
int HeldEntries(const Pixel* palette, int bitDepth) {
  return palette != nullptr && IsIndexedDepth(bitDepth) ? 1 << bitDepth : 0;
}

struct AllIndices {
  int operator[](int k) const { return k; }
};

int CellOf(const Pixel& colour) {
  return (colour.red >> (8 - kCellBits)) << (2 * kCellBits) |
         (colour.green >> (8 - kCellBits)) << kCellBits | colour.blue >> (8 - kCellBits);
}

// Squared distance from value to the nearest and to the farthest level of cell coordinate cell.
int NearestAxisDistance(int value, int cell) {
  const int low = cell * kCellLevels;
  const int gap = value < low ? low - value : std::max(value - (low + kCellLevels - 1), 0);
  return gap * gap;
}
int FarthestAxisDistance(int value, int cell) {
  const int low = cell * kCellLevels;
  const int gap = std::max(value - low, low + kCellLevels - 1 - value);
  return gap * gap;
}

struct CellBounds {
  int red, green, blue;
  explicit CellBounds(int cell)
      : red(cell >> (2 * kCellBits)),
        green((cell >> kCellBits) & ((1 << kCellBits) - 1)),
        blue(cell & ((1 << kCellBits) - 1)) {}
  int NearestDistance(const Pixel& entry) const {
    return NearestAxisDistance(entry.red, red) + NearestAxisDistance(entry.green, green) +
           NearestAxisDistance(entry.blue, blue);
  }
  int FarthestDistance(const Pixel& entry) const {
    return FarthestAxisDistance(entry.red, red) + FarthestAxisDistance(entry.green, green) +
           FarthestAxisDistance(entry.blue, blue);
  }
};

}  // namespace

bool RasterImage::NearestColourCache::Holds(const Pixel* palette, int count) const {
  return entries == count &&
         (count == 0 ||
          std::memcmp(table, palette, sizeof(Pixel) * static_cast<std::size_t>(count)) == 0);
}

void RasterImage::NearestColourCache::Reset(const Pixel* palette, int count) {
  entries = count;
  std::copy(palette, palette + count, table);
  std::fill(candidateCount, candidateCount + kCellCount, -1);
  std::fill(memoKeys, memoKeys + kMemoSize, 0);
}

void RasterImage::NearestColourCache::FillCell(int cell) {
  const CellBounds bounds(cell);
  int bound = kNoDistance;
  for (int i = 0; i < entries; ++i) bound = std::min(bound, bounds.FarthestDistance(table[i]));
  short count = 0;
  for (int i = 0; i < entries; ++i) {
    if (bounds.NearestDistance(table[i]) <= bound) {
      candidates[cell][count++] = static_cast<std::uint8_t>(i);
    }
  }
  candidateCount[cell] = count;
}

std::uint8_t RasterImage::NearestColourCache::Search(const Pixel& colour) {
  if (entries <= kEntriesScannedDirectly) {
    return static_cast<std::uint8_t>(NearestOf(table, AllIndices{}, entries, colour));
  }
  const int cell = CellOf(colour);
  if (candidateCount[cell] < 0) FillCell(cell);
  return static_cast<std::uint8_t>(
      NearestOf(table, candidates[cell], candidateCount[cell], colour));
}

void RasterImage::ReleaseNearestColourCache(NearestColourCache* cache) { delete cache; }

std::uint8_t RasterImage::NearestPaletteIndex(const Pixel& colour) const {
  return static_cast<std::uint8_t>(
      NearestOf(palette, AllIndices{}, HeldEntries(palette, bitDepth), colour));
}

void RasterImage::PrepareNearestColourCache() const {
  const int entries = HeldEntries(palette, bitDepth);
  if (entries == 0) {
    nearestColourCache.reset();
    return;
  }
  if (nearestColourCache == nullptr) {
    nearestColourCache.reset(new (std::nothrow) NearestColourCache);
    if (nearestColourCache == nullptr) return;
  } else if (nearestColourCache->Holds(palette, entries)) {
    return;
  }
  nearestColourCache->Reset(palette, entries);
}

}  // namespace bwshade
