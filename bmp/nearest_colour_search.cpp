// The nearest colour-table entry of every colour, worked out a cube of colour space at a time
// when a colour of the cube is first asked for, and then looked up.
#include "bmp/nearest_colour_search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "image/pixel_storage.h"

namespace bwshade {
namespace {

constexpr int kMaxEntries = 256;
// Larger than any squared distance (3 x 255^2), so the first entry becomes the first best.
constexpr int kNoDistance = 999999;

// Colour space in cubes of 8 levels a side, whose answers are worked out together: small enough
// that few entries can be nearest to some colour of a cube. Their candidates are chosen from
// those of the enclosing cell of 32 levels a side, which are chosen from the whole table.
constexpr int kCubeBits = 3;
constexpr int kCubeSide = 1 << kCubeBits;
constexpr int kCubesPerAxis = 256 >> kCubeBits;
constexpr int kCubeCount = kCubesPerAxis * kCubesPerAxis * kCubesPerAxis;
constexpr int kCubeColours = kCubeSide * kCubeSide * kCubeSide;
constexpr int kCellBits = 5;
constexpr int kCellsPerAxis = 256 >> kCellBits;
constexpr int kCellCount = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;

int SquaredDistance(const Pixel& entry, const Pixel& colour) {
  const int blue = entry.blue - colour.blue;
  const int green = entry.green - colour.green;
  const int red = entry.red - colour.red;
  return blue * blue + green * green + red * red;
}

// The region of side 2^bits that holds colour, numbered red, then green, then blue.
int RegionOf(const Pixel& colour, int bits) {
  const int perAxis = 256 >> bits;
  return ((colour.red >> bits) * perAxis + (colour.green >> bits)) * perAxis +
         (colour.blue >> bits);
}

// Red, then green, then blue within the cube, as the cube's answers are laid out.
int PlaceInCube(const Pixel& colour) {
  constexpr int kLow = kCubeSide - 1;
  return ((colour.red & kLow) * kCubeSide + (colour.green & kLow)) * kCubeSide +
         (colour.blue & kLow);
}

// One axis of a region: levels low to high.
struct Span {
  int low;
  int high;
  int Nearest(int value) const {
    const int gap = value < low ? low - value : std::max(value - high, 0);
    return gap * gap;
  }
  int Farthest(int value) const {
    const int gap = std::max(value - low, high - value);
    return gap * gap;
  }
};

// Region number of side 2^bits, as RegionOf numbers them.
struct Box {
  Span red, green, blue;
  Box(int region, int bits)
      : red(AxisSpan(region / ((256 >> bits) * (256 >> bits)), bits)),
        green(AxisSpan(region / (256 >> bits) % (256 >> bits), bits)),
        blue(AxisSpan(region % (256 >> bits), bits)) {}
  static Span AxisSpan(int coordinate, int bits) {
    return Span{coordinate << bits, ((coordinate + 1) << bits) - 1};
  }
  int Nearest(const Pixel& entry) const {
    return red.Nearest(entry.red) + green.Nearest(entry.green) + blue.Nearest(entry.blue);
  }
  int Farthest(const Pixel& entry) const {
    return red.Farthest(entry.red) + green.Farthest(entry.green) + blue.Farthest(entry.blue);
  }
};

// Every colour of the box lies within the smallest farthest distance of some entry, so an entry
// whose nearest distance exceeds it can never win or tie. The rest keep their order. Choosing
// from the candidates of an enclosing box gives the same: what it left out lies farther still.
template <typename Index>
int CandidatesOf(const Box& box, const Pixel* table, const Index* entries, int count,
                 std::uint8_t* candidates) {
  int bound = kNoDistance;
  for (int k = 0; k < count; ++k) bound = std::min(bound, box.Farthest(table[entries[k]]));
  int kept = 0;
  for (int k = 0; k < count; ++k) {
    if (box.Nearest(table[entries[k]]) <= bound) {
      candidates[kept++] = static_cast<std::uint8_t>(entries[k]);
    }
  }
  return kept;
}

bool SameColour(const Pixel& a, const Pixel& b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

// The entries that can win at all: a repeated colour always loses to its first occurrence.
int FirstOccurrences(const Pixel* table, int count, int* entries) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    bool repeated = false;
    for (int k = 0; k < kept && !repeated; ++k) repeated = SameColour(table[entries[k]], table[i]);
    if (!repeated) entries[kept++] = i;
  }
  return kept;
}

// The running best of each colour of a cube, offered one candidate after another in index order;
// strictly closer replaces, so the lowest index wins among equals. The distance of a colour is the
// sum of its three axis distances, so the loops add and compare and the compiler vectorises them.
struct CubeBest {
  // Squared distances from value to each level of the span.
  static void AxisDistances(const Span& span, int value, int* distances) {
    for (int k = 0; k < kCubeSide; ++k)
      distances[k] = (span.low + k - value) * (span.low + k - value);
  }

  int distance[kCubeColours];
  int index[kCubeColours];

  CubeBest() {
    std::fill(distance, distance + kCubeColours, kNoDistance);
    std::fill(index, index + kCubeColours, 0);
  }

  void Offer(const Box& cube, const Pixel& entry, int entryIndex) {
    int red[kCubeSide];
    int green[kCubeSide];
    int blue[kCubeSide];
    AxisDistances(cube.red, entry.red, red);
    AxisDistances(cube.green, entry.green, green);
    AxisDistances(cube.blue, entry.blue, blue);
    for (int r = 0; r < kCubeSide; ++r) {
      for (int g = 0; g < kCubeSide; ++g) {
        const int redGreen = red[r] + green[g];
        int* rowDistance = distance + (r * kCubeSide + g) * kCubeSide;
        int* rowIndex = index + (r * kCubeSide + g) * kCubeSide;
        for (int b = 0; b < kCubeSide; ++b) {
          const int candidate = redGreen + blue[b];
          const bool closer = candidate < rowDistance[b];
          rowDistance[b] = closer ? candidate : rowDistance[b];
          rowIndex[b] = closer ? entryIndex : rowIndex[b];
        }
      }
    }
  }
};

// Every colour's answer, each cube's worked out on first use. 16 MiB that the system hands out
// untouched, so only the cubes a picture reaches ever take memory; in huge pages where it can,
// since a photograph's colours reach all over it.
struct Answers {
  short cellCount[kCellCount];  // -1: not chosen yet
  std::uint8_t cellCandidates[kCellCount][kMaxEntries];
  bool filled[kCubeCount];
  std::uint8_t nearest[kCubeCount][kCubeColours];
};

struct ReleaseAnswers {
  void operator()(Answers* answers) const { ReleaseLargeStorage(answers, sizeof(Answers)); }
};

}  // namespace

std::uint8_t ScanNearestEntry(const Pixel* table, int count, const Pixel& colour) {
  int best = kNoDistance;
  int nearest = 0;
  for (int i = 0; i < count && best != 0; ++i) {
    const int distance = SquaredDistance(table[i], colour);
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return static_cast<std::uint8_t>(nearest);
}

struct NearestColourSearch::State {
  int count = -1;  // no table yet
  Pixel table[kMaxEntries];
  int distinctCount = 0;
  int distinct[kMaxEntries];                         // FirstOccurrences of the table
  std::unique_ptr<Answers, ReleaseAnswers> answers;  // null without memory for it

  bool Holds(const Pixel* newTable, int newCount) const {
    return count == newCount &&
           (count == 0 ||
            std::memcmp(table, newTable, sizeof(Pixel) * static_cast<std::size_t>(count)) == 0);
  }

  void Reset(const Pixel* newTable, int newCount) {
    count = std::clamp(newCount, 0, kMaxEntries);
    if (count > 0) std::copy(newTable, newTable + count, table);
    distinctCount = FirstOccurrences(table, count, distinct);
    if (answers == nullptr) {
      void* storage = AllocateLargeStorage(sizeof(Answers));
      if (storage == nullptr) return;
      answers.reset(new (storage) Answers);
    }
    std::fill(answers->cellCount, answers->cellCount + kCellCount, -1);
    std::fill(answers->filled, answers->filled + kCubeCount, false);
  }

  // The candidates of the cell that holds colour, chosen on first use.
  int CellCandidates(const Pixel& colour, const std::uint8_t*& candidates) {
    const int cell = RegionOf(colour, kCellBits);
    std::uint8_t* chosen = answers->cellCandidates[cell];
    if (answers->cellCount[cell] < 0) {
      answers->cellCount[cell] = static_cast<short>(
          CandidatesOf(Box(cell, kCellBits), table, distinct, distinctCount, chosen));
    }
    candidates = chosen;
    return answers->cellCount[cell];
  }

  void FillCube(const Pixel& colour, int cubeNumber) {
    const Box cube(cubeNumber, kCubeBits);
    const std::uint8_t* cellCandidates = nullptr;
    const int cellKept = CellCandidates(colour, cellCandidates);
    std::uint8_t candidates[kMaxEntries];
    const int kept = CandidatesOf(cube, table, cellCandidates, cellKept, candidates);
    CubeBest best;
    for (int k = 0; k < kept; ++k) best.Offer(cube, table[candidates[k]], candidates[k]);
    std::uint8_t* nearest = answers->nearest[cubeNumber];
    for (int c = 0; c < kCubeColours; ++c) nearest[c] = static_cast<std::uint8_t>(best.index[c]);
    answers->filled[cubeNumber] = true;
  }

  std::uint8_t Find(const Pixel& colour) {
    const int cube = RegionOf(colour, kCubeBits);
    if (!answers->filled[cube]) FillCube(colour, cube);
    return answers->nearest[cube][PlaceInCube(colour)];
  }
};

NearestColourSearch& NearestColourSearch::ForTable(const Pixel* table, int count) {
  // Each thread its own state and memory, so that nothing is shared between threads.
  thread_local State state;
  thread_local NearestColourSearch search;
  if (!state.Holds(table, count)) state.Reset(table, count);
  search.table = table;
  search.count = count;
  search.state = state.answers != nullptr ? &state : nullptr;
  return search;
}

std::uint8_t NearestColourSearch::Find(const Pixel& colour) {
  // Without memory for the answers, the plain scan gives the same answers.
  return state != nullptr ? state->Find(colour) : ScanNearestEntry(table, count, colour);
}

}  // namespace bwshade
