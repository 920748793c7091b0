// The nearest colour search of the indexed encoders: per colour-space cell the only entries that
// can win, and answers remembered per colour, kept per thread and rebuilt when the table changes.
#include "bmp/nearest_colour_search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace bwshade {
namespace {

constexpr int kCellBits = 4;  // 16 x 16 x 16 cells of 16 levels per channel
constexpr int kCellCount = 1 << (3 * kCellBits);
constexpr int kMaxEntries = 256;
// Answers remembered per colour: pictures repeat colours, and a remembered answer costs no
// unpredictable branches, unlike a scan. 2^15 slots leave a 256-colour table few collisions.
constexpr int kMemoBits = 15;
constexpr int kMemoSize = 1 << kMemoBits;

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

// For each cell of colour space, the entries that can be nearest to some colour in it, in index
// order: every colour of the cell lies within the smallest farthest distance of an entry, so an
// entry whose nearest distance exceeds that can never win or tie. Cells are filled on first use.
struct NearestColourSearch::State {
  int entries = 0;
  Pixel table[kMaxEntries];
  short candidateCount[kCellCount];  // -1: not filled yet
  std::uint8_t candidates[kCellCount][kMaxEntries];
  std::uint32_t memoKeys[kMemoSize];  // 0: empty
  std::uint8_t memoAnswers[kMemoSize];

  bool Holds(const Pixel* palette, int count) const {
    return entries == count &&
           (count == 0 ||
            std::memcmp(table, palette, sizeof(Pixel) * static_cast<std::size_t>(count)) == 0);
  }

  void Reset(const Pixel* palette, int count) {
    entries = count;
    std::copy(palette, palette + count, table);
    std::fill(candidateCount, candidateCount + kCellCount, -1);
    std::fill(memoKeys, memoKeys + kMemoSize, 0);
  }

  void FillCell(int cell) {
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

  std::uint8_t Search(const Pixel& colour) {
    if (entries <= kEntriesScannedDirectly) {
      return static_cast<std::uint8_t>(NearestOf(table, AllIndices{}, entries, colour));
    }
    const int cell = CellOf(colour);
    if (candidateCount[cell] < 0) FillCell(cell);
    return static_cast<std::uint8_t>(
        NearestOf(table, candidates[cell], candidateCount[cell], colour));
  }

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

std::uint8_t ScanNearestEntry(const Pixel* table, int count, const Pixel& colour) {
  return static_cast<std::uint8_t>(NearestOf(table, AllIndices{}, count, colour));
}

NearestColourSearch& NearestColourSearch::ForTable(const Pixel* table, int count) {
  thread_local std::unique_ptr<State> state;
  thread_local NearestColourSearch search;
  if (state == nullptr) state.reset(new (std::nothrow) State);
  search.table = table;
  search.count = count;
  search.state = state.get();
  if (state != nullptr && !state->Holds(table, count)) state->Reset(table, count);
  return search;
}

std::uint8_t NearestColourSearch::Find(const Pixel& colour) {
  // Without memory for the state, the plain scan gives the same answers.
  return state != nullptr ? state->Nearest(colour) : ScanNearestEntry(table, count, colour);
}

}  // namespace bwshade
