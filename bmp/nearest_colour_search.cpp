// The nearest colour-table entry from cells of colour space, each holding the only entries that can
// be nearest somewhere in it, chosen when a colour of the cell is first asked for. A cell of one
// entry answers at once; one of several takes the smallest distance << 8 | index over them, eight
// at a time in vector lanes. Cells are 16 levels a side; for the standard 8-bit table they are
// moved one level up, onto the halfway levels of its 32- and 64-level grid, where ties fall to the
// lower level, so that nearly every cell lies within one entry's reach.
#include "bmp/nearest_colour_search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "bmp/nearest_colour_groups.h"
#include "bmp/standard_palettes.h"

namespace bwshade {
namespace {

constexpr int kMaxEntries = 256;
// Larger than any squared distance (3 x 255^2), so the first entry becomes the first best.
constexpr int kNoDistance = 999999;
// Tables of up to 16 distinct colours: the 4-bit tables and the short palettes.
constexpr int kShortTable = 16;

constexpr int kCellsPerAxis = 16;
constexpr int kCellCount = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;
// Cells' candidates are chosen from those of their region, 4 cells a side, which are chosen from
// the whole table: far fewer entries to judge per cell.
constexpr int kCellsPerRegionAxis = 4;
constexpr int kRegionsPerAxis = kCellsPerAxis / kCellsPerRegionAxis;
constexpr int kRegionCount = kRegionsPerAxis * kRegionsPerAxis * kRegionsPerAxis;

int SquaredDistance(const Pixel& entry, const Pixel& colour) {
  const int blue = entry.blue - colour.blue;
  const int green = entry.green - colour.green;
  const int red = entry.red - colour.red;
  return blue * blue + green * green + red * red;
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

// A box of colour space, as cells and regions are.
struct Box {
  Span red, green, blue;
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

// An entry's squared distances to both ends of each axis of a box.
struct EndDistances {
  int low[3];
  int high[3];
};

int Square(int value) { return value * value; }

EndDistances EndDistancesOf(const Box& box, const Pixel& entry) {
  return EndDistances{{Square(box.red.low - entry.red), Square(box.green.low - entry.green),
                       Square(box.blue.low - entry.blue)},
                      {Square(box.red.high - entry.red), Square(box.green.high - entry.green),
                       Square(box.blue.high - entry.blue)}};
}

// Whether other beats entry at every colour of the box. Their difference of squared distances is
// linear along each axis, so its least value over the box is the sum of each axis's least end;
// where it is 0 they tie, and the lower index wins.
bool Outranks(const EndDistances& other, int otherIndex, const EndDistances& entry,
              int entryIndex) {
  int least = 0;
  for (int axis = 0; axis < 3; ++axis) {
    least += std::min(entry.low[axis] - other.low[axis], entry.high[axis] - other.high[axis]);
  }
  return least > 0 || (least == 0 && otherIndex < entryIndex);
}

// Leaves out of candidates (in index order) every entry that another one beats all over the box:
// beating is transitive, so whatever is nearest somewhere stays, in order.
int KeepUnbeaten(const Box& box, const Pixel* table, std::uint8_t* candidates, int count) {
  EndDistances ends[kMaxEntries];
  for (int k = 0; k < count; ++k) ends[k] = EndDistancesOf(box, table[candidates[k]]);
  bool beaten[kMaxEntries] = {};
  for (int k = 0; k < count; ++k) {
    for (int other = 0; other < count && !beaten[k]; ++other) {
      beaten[k] = other != k && Outranks(ends[other], candidates[other], ends[k], candidates[k]);
    }
  }
  int kept = 0;
  for (int k = 0; k < count; ++k) {
    if (!beaten[k]) candidates[kept++] = candidates[k];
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

int GroupsFor(int candidates) { return (candidates + kGroupEntries - 1) / kGroupEntries; }

// The candidates in groups, the last one filled up with the first candidate, which changes no
// least.
void FillGroups(const Pixel* table, const std::uint8_t* candidates, int count,
                CandidateGroup* groups) {
  for (int k = 0; k < GroupsFor(count) * kGroupEntries; ++k) {
    const std::uint8_t index = candidates[k < count ? k : 0];
    CandidateGroup& group = groups[k / kGroupEntries];
    group.blue[k % kGroupEntries] = table[index].blue;
    group.green[k % kGroupEntries] = table[index].green;
    group.red[k % kGroupEntries] = table[index].red;
    group.index[k % kGroupEntries] = index;
  }
}

// Where the cells of each axis begin: uniform, or one level up for the standard 8-bit table.
struct CellEdges {
  std::uint8_t cellOf[256] = {};
  int first[kCellsPerAxis + 1] = {};

  constexpr explicit CellEdges(int shift) {
    for (int cell = 0; cell <= kCellsPerAxis; ++cell) {
      first[cell] = std::clamp(cell * (256 / kCellsPerAxis) + shift, 0, 256);
    }
    first[0] = 0;
    for (int level = 0, cell = 0; level < 256; ++level) {
      while (level >= first[cell + 1]) ++cell;
      cellOf[level] = static_cast<std::uint8_t>(cell);
    }
  }

  int CellOf(const Pixel& colour) const {
    return (cellOf[colour.red] * kCellsPerAxis + cellOf[colour.green]) * kCellsPerAxis +
           cellOf[colour.blue];
  }

  // The levels of cells first to first + count - 1 along an axis.
  Span Levels(int firstCell, int count) const {
    return Span{first[firstCell], first[firstCell + count] - 1};
  }

  // The box of count cells a side from the cell whose coordinates are red, green and blue.
  Box BoxOf(int red, int green, int blue, int count) const {
    return Box{Levels(red, count), Levels(green, count), Levels(blue, count)};
  }
  Box CellBox(int cell) const {
    return BoxOf(cell / (kCellsPerAxis * kCellsPerAxis), cell / kCellsPerAxis % kCellsPerAxis,
                 cell % kCellsPerAxis, 1);
  }
  static int RegionOf(int cell) {
    const int red = cell / (kCellsPerAxis * kCellsPerAxis) / kCellsPerRegionAxis;
    const int green = cell / kCellsPerAxis % kCellsPerAxis / kCellsPerRegionAxis;
    const int blue = cell % kCellsPerAxis / kCellsPerRegionAxis;
    return (red * kRegionsPerAxis + green) * kRegionsPerAxis + blue;
  }
  Box RegionBox(int region) const {
    return BoxOf(region / (kRegionsPerAxis * kRegionsPerAxis) * kCellsPerRegionAxis,
                 region / kRegionsPerAxis % kRegionsPerAxis * kCellsPerRegionAxis,
                 region % kRegionsPerAxis * kCellsPerRegionAxis, kCellsPerRegionAxis);
  }
};

constexpr CellEdges kUniformCells(0);
constexpr CellEdges kStandardGridCells(1);

bool IsStandardTable(const Pixel* table, int count) {
  Pixel standard[kMaxEntries];
  if (count != kMaxEntries || !FillStandardTable(8, standard)) return false;
  for (int i = 0; i < count; ++i) {
    if (!SameColour(standard[i], table[i])) return false;
  }
  return true;
}

// What a cell holds, in one word: the low two bits say which.
enum CellKind : std::uint32_t { kUnchosen = 0, kOneEntry = 1, kGroups = 2, kScanTable = 3 };
constexpr int kKindBits = 2;
constexpr int kGroupCountBits = 8;

std::uint32_t OneEntryCell(int index) {
  return static_cast<std::uint32_t>(index) << kKindBits | kOneEntry;
}
std::uint32_t GroupsCell(std::size_t first, int count) {
  return (static_cast<std::uint32_t>(first) << kGroupCountBits | static_cast<std::uint32_t>(count))
             << kKindBits |
         kGroups;
}
CellKind KindOf(std::uint32_t cell) { return static_cast<CellKind>(cell & 3u); }
std::uint32_t CellValue(std::uint32_t cell) { return cell >> kKindBits; }

// Every cell's word, each region's candidates, and the cells' groups one after another.
struct Cells {
  std::uint32_t cell[kCellCount];
  short regionCount[kRegionCount];  // -1: not chosen yet
  std::uint8_t regionCandidates[kRegionCount][kMaxEntries];
  std::unique_ptr<CandidateGroup[]> groups;
  std::size_t groupsUsed = 0;
  std::size_t groupsHeld = 0;

  void Clear() {
    std::fill(cell, cell + kCellCount, std::uint32_t{kUnchosen});
    std::fill(regionCount, regionCount + kRegionCount, short{-1});
    groupsUsed = 0;
  }

  // Room for count more groups, or null without memory for them.
  CandidateGroup* MoreGroups(int count) {
    const std::size_t needed = groupsUsed + static_cast<std::size_t>(count);
    if (needed > groupsHeld) {
      const std::size_t held = std::max(needed, 2 * groupsHeld);
      std::unique_ptr<CandidateGroup[]> larger(new (std::nothrow) CandidateGroup[held]);
      if (larger == nullptr) return nullptr;
      std::copy(groups.get(), groups.get() + groupsUsed, larger.get());
      groups = std::move(larger);
      groupsHeld = held;
    }
    return groups.get() + groupsUsed;
  }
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

#if defined(__GNUC__)
#define BWSHADE_SELDOM __attribute__((noinline, cold))
#else
#define BWSHADE_SELDOM
#endif

struct NearestColourSearch::State {
  int count = -1;  // no table yet
  Pixel table[kMaxEntries];
  int distinctCount = 0;
  int distinct[kMaxEntries];     // FirstOccurrences of the table
  std::unique_ptr<Cells> cells;  // null without memory for it
  const CellEdges* edges = &kUniformCells;
  // Whether a cell of one entry answers at once or is searched as one group. The standard table's
  // cells and a short table's nearly all hold one entry; a long table's mix the two kinds, and
  // a branch on the kind, mispredicted pixel after pixel, costs more than the group's search.
  bool oneEntryCells = true;

  bool Holds(const Pixel* newTable, int newCount) const {
    return count == newCount &&
           (count == 0 ||
            std::memcmp(table, newTable, sizeof(Pixel) * static_cast<std::size_t>(count)) == 0);
  }

  void Reset(const Pixel* newTable, int newCount) {
    count = std::clamp(newCount, 0, kMaxEntries);
    if (count > 0) std::copy(newTable, newTable + count, table);
    distinctCount = FirstOccurrences(table, count, distinct);
    edges = IsStandardTable(table, count) ? &kStandardGridCells : &kUniformCells;
    oneEntryCells = edges == &kStandardGridCells || distinctCount <= kShortTable;
    if (cells == nullptr) cells.reset(new (std::nothrow) Cells);
    if (cells != nullptr) cells->Clear();
  }

  // The candidates of region number region, chosen on first use.
  int RegionCandidates(int region, const std::uint8_t*& candidates) {
    std::uint8_t* chosen = cells->regionCandidates[region];
    if (cells->regionCount[region] < 0) {
      cells->regionCount[region] = static_cast<short>(
          CandidatesOf(edges->RegionBox(region), table, distinct, distinctCount, chosen));
    }
    candidates = chosen;
    return cells->regionCount[region];
  }

  BWSHADE_SELDOM std::uint32_t ChooseCell(int cellNumber) {
    const std::uint8_t* regionCandidates = nullptr;
    const int regionKept = RegionCandidates(CellEdges::RegionOf(cellNumber), regionCandidates);
    const Box cell = edges->CellBox(cellNumber);
    std::uint8_t candidates[kMaxEntries];
    int kept = CandidatesOf(cell, table, regionCandidates, regionKept, candidates);
    kept = KeepUnbeaten(cell, table, candidates, kept);
    if (kept == 0) return OneEntryCell(0);
    if (kept == 1 && oneEntryCells) return OneEntryCell(candidates[0]);
    CandidateGroup* groups = cells->MoreGroups(GroupsFor(kept));
    if (groups == nullptr) return kScanTable;
    FillGroups(table, candidates, kept, groups);
    const std::size_t first = cells->groupsUsed;
    cells->groupsUsed += static_cast<std::size_t>(GroupsFor(kept));
    return GroupsCell(first, GroupsFor(kept));
  }

  // The answer for colour from the word of its cell, nearest searching the groups.
  template <typename GroupNearest>
  std::uint8_t Answer(std::uint32_t cell, const Pixel& colour, GroupNearest nearest) const {
    switch (KindOf(cell)) {
      case kOneEntry:
        return static_cast<std::uint8_t>(CellValue(cell));
      case kGroups:
        return nearest(cells->groups.get() + (CellValue(cell) >> kGroupCountBits),
                       static_cast<int>(CellValue(cell) & 0xFFu), colour);
      default:
        return ScanNearestEntry(table, count, colour);
    }
  }
};

namespace {

#if defined(__GNUC__)
#define BWSHADE_WHOLE_LOOP __attribute__((flatten))
#else
#define BWSHADE_WHOLE_LOOP
#endif

// The row loops, each of one instruction set with its group search taken in, so that a pixel pays
// no call.
using RowSearch = void (*)(NearestColourSearch::State& state, const Pixel* colours, int count,
                           std::uint8_t* indices);

// The cell edges and words are held here, since a store of an index could alias them.
template <typename GroupNearest>
void FindEachWith(NearestColourSearch::State& state, const Pixel* colours, int count,
                  std::uint8_t* indices, GroupNearest nearest) {
  const CellEdges& edges = *state.edges;
  std::uint32_t* const cells = state.cells->cell;
  for (int i = 0; i < count; ++i) {
    const int number = edges.CellOf(colours[i]);
    if (cells[number] == kUnchosen) cells[number] = state.ChooseCell(number);
    indices[i] = state.Answer(cells[number], colours[i], nearest);
  }
}

// A single colour pays a call anyway: the search every processor of the build runs.
#if defined(BWSHADE_X86_KERNELS)
constexpr GroupSearch kBaselineSearch = Sse2Search;
#elif BWSHADE_GROUPS_NEON
constexpr GroupSearch kBaselineSearch = NeonSearch;
#else
constexpr GroupSearch kBaselineSearch = PlainSearch;
#endif

BWSHADE_WHOLE_LOOP void FindEachBaseline(NearestColourSearch::State& state, const Pixel* colours,
                                         int count, std::uint8_t* indices) {
  FindEachWith(state, colours, count, indices, kBaselineSearch);
}

#if defined(BWSHADE_X86_KERNELS)
__attribute__((target("avx2"))) BWSHADE_WHOLE_LOOP void FindEachAvx2(
    NearestColourSearch::State& state, const Pixel* colours, int count, std::uint8_t* indices) {
  FindEachWith(state, colours, count, indices,
               [](const CandidateGroup* groups, int groupCount, const Pixel& colour) {
                 return Avx2Search(groups, groupCount, colour);
               });
}
#endif

const KernelForm<RowSearch> kRowSearches[] = {
    {VectorLevel::kBaseline, FindEachBaseline},
#if defined(BWSHADE_X86_KERNELS)
    {VectorLevel::kAvx2, FindEachAvx2},
#endif
};

}  // namespace

NearestColourSearch& NearestColourSearch::ForTable(const Pixel* table, int count) {
  // Each thread its own state and memory, so that nothing is shared between threads.
  thread_local State state;
  thread_local NearestColourSearch search;
  if (!state.Holds(table, count)) state.Reset(table, count);
  search.table = table;
  search.count = count;
  search.state = state.cells != nullptr ? &state : nullptr;
  return search;
}

std::uint8_t NearestColourSearch::Find(const Pixel& colour) {
  // Without memory for the cells, the plain scan gives the same answers.
  if (state == nullptr) return ScanNearestEntry(table, count, colour);
  std::uint8_t index = 0;
  FindEachWith(*state, &colour, 1, &index, kBaselineSearch);
  return index;
}

void NearestColourSearch::FindEach(const Pixel* colours, int colourCount, std::uint8_t* indices) {
  // Without memory for the cells, the plain scan gives the same answers.
  if (state == nullptr) {
    for (int i = 0; i < colourCount; ++i) indices[i] = ScanNearestEntry(table, count, colours[i]);
    return;
  }
  static const auto forms = FormsByLevel(kRowSearches);
  FormNow(forms)(*state, colours, colourCount, indices);
}

}  // namespace bwshade
