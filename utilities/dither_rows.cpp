// Error diffusion keeps each pixel's error per channel in whole levels and spreads it in
// fractions of the kernel's denominator; a pixel takes the sum it was given divided by the
// denominator, rounded half away from zero. Ordered dithering compares whole-number products.
// All of it is plain integer arithmetic, so every target gives the same bytes. Every pixel's
// choice waits on the one before, so the loops are compiled per kernel and per way to the
// nearest entry: the grey of a luma from a table, the standard 8-bit table's grid, a few colours'
// keys, the cube map of any table, or a scan in linear light; with AVX2, the grid and the few
// colours also with a pixel's channels in the lanes of one register.
#include "utilities/dither_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bmp/cpu_features.h"
#include "bmp/nearest_colour_search.h"
#include "bmp/size_arithmetic.h"
#include "bmp/standard_palettes.h"
#include "utilities/dither_choices.h"
#include "utilities/tone_curves.h"

#if defined(BWSHADE_X86_KERNELS)
#include <immintrin.h>  // declares the AVX2 forms for the functions of that target
#endif

// Each pixel's choice is on the path the next pixel waits for: the choices are inlined into the
// loop of each kernel, however many loops the kernels and tables make.
// The loop over a kernel's taps is unrolled, however many taps it has, so that each tap's place
// and weight are constants.
#if defined(__GNUC__)
#define BWSHADE_ON_PATH inline __attribute__((always_inline))
#define BWSHADE_EVERY_TAP _Pragma("GCC unroll 16")
#else
#define BWSHADE_ON_PATH inline
#define BWSHADE_EVERY_TAP
#endif

namespace bwshade {
namespace {

// A share of a pixel's error: weight / denominator of it to the pixel dx ahead in the row's own
// direction, rowsAhead rows further in file order.
struct Tap {
  int dx;
  int rowsAhead;
  int weight;
};

// The kernels as types, so that each one's loop is compiled with its taps and denominator.
struct FloydSteinberg {
  static constexpr Tap kTaps[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
  static constexpr int kDenominator = 16;
  static constexpr bool kSerpentine = true;  // every other row right to left
};
// Atkinson passes on only six eighths of the error, which keeps contrast in flat areas.
struct Atkinson {
  static constexpr Tap kTaps[] = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1},
                                  {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};
  static constexpr int kDenominator = 8;
  static constexpr bool kSerpentine = false;
};
struct Jarvis {
  static constexpr Tap kTaps[] = {{1, 0, 7},  {2, 0, 5}, {-2, 1, 3}, {-1, 1, 5},
                                  {0, 1, 7},  {1, 1, 5}, {2, 1, 3},  {-2, 2, 1},
                                  {-1, 2, 3}, {0, 2, 5}, {1, 2, 3},  {2, 2, 1}};
  static constexpr int kDenominator = 48;
  static constexpr bool kSerpentine = true;
};
struct Stucki {
  static constexpr Tap kTaps[] = {{1, 0, 8},  {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4},
                                  {0, 1, 8},  {1, 1, 4}, {2, 1, 2},  {-2, 2, 1},
                                  {-1, 2, 2}, {0, 2, 4}, {1, 2, 2},  {2, 2, 1}};
  static constexpr int kDenominator = 42;
  static constexpr bool kSerpentine = true;
};
struct Burkes {
  static constexpr Tap kTaps[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4},
                                  {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};
  static constexpr int kDenominator = 32;
  static constexpr bool kSerpentine = true;
};
struct Sierra {
  static constexpr Tap kTaps[] = {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5},
                                  {1, 1, 4}, {2, 1, 2}, {-1, 2, 2}, {0, 2, 3},  {1, 2, 2}};
  static constexpr int kDenominator = 32;
  static constexpr bool kSerpentine = true;
};
struct Sierra2 {
  static constexpr Tap kTaps[] = {{1, 0, 4}, {2, 0, 3}, {-2, 1, 1}, {-1, 1, 2},
                                  {0, 1, 3}, {1, 1, 2}, {2, 1, 1}};
  static constexpr int kDenominator = 16;
  static constexpr bool kSerpentine = true;
};
struct SierraLite {
  static constexpr Tap kTaps[] = {{1, 0, 2}, {-1, 1, 1}, {0, 1, 1}};
  static constexpr int kDenominator = 4;
  static constexpr bool kSerpentine = true;
};

// Columns beyond each edge that the taps may reach, and the rows a kernel reaches ahead plus its
// own.
constexpr int kMargin = 2;
constexpr int kHeldRows = 3;
constexpr int kChannels = 3;

constexpr int kBayer8[64] = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,  //
    12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,  //
    3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,  //
    15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21,
};
constexpr int kBlueNoiseSide = 64;
constexpr std::uint16_t kBlueNoise[kBlueNoiseSide * kBlueNoiseSide] = {
#include "utilities/blue_noise_matrix.inc"
};

// The bit shift below must floor negative values, as every target's compiler does.
static_assert((-3 >> 1) == -2, "right shifts of negative values floor");

constexpr int BitsOf(int power) { return power > 1 ? 1 + BitsOf(power / 2) : 0; }

// A pixel's shares for its kCount channels in one word, channel c at 2^(21 c) times its share:
// sums of such words are the words of the sums, and each share, within the scale's top (4095)
// times the largest denominator (48), fits a lane of 21 bits, so one addition spreads all
// channels' shares.
template <int kCount>
struct PackedShares {
  static constexpr int kLaneBits = 21;
  static constexpr std::int64_t kLaneMask = (std::int64_t{1} << kLaneBits) - 1;
  static constexpr std::int64_t kLaneSign = std::int64_t{1} << (kLaneBits - 1);

  static std::int64_t Pack(const int* shares) {
    std::int64_t packed = 0;
    for (int c = kCount - 1; c >= 0; --c) packed = packed * (kLaneMask + 1) + shares[c];
    return packed;
  }
  static void Unpack(std::int64_t packed, int* shares) {
    for (int c = 0; c < kCount; ++c) {
      const std::int64_t lane = ((packed & kLaneMask) ^ kLaneSign) - kLaneSign;
      shares[c] = static_cast<int>(lane);
      packed = (packed - lane) >> kLaneBits;
    }
  }
};

// source + shares / kDenominator, rounded half away from zero. For a power of two it is one
// floor division, which a right shift is: half away from zero is floor((n + h) / d) for n >= 0
// and floor((n + h - 1) / d) below, h = d / 2, and source whole divisors added inside the floor
// come out whole. So the wait for the shares is an add, the sign's add and the shift.
template <int kDenominator>
BWSHADE_ON_PATH int SourcePlusShare(int source, int shares) {
  if constexpr ((kDenominator & (kDenominator - 1)) == 0) {
    constexpr int kBits = BitsOf(kDenominator);
    constexpr int kHalf = kDenominator / 2;
    return (shares + (source << kBits) + kHalf - (shares < 0 ? 1 : 0)) >> kBits;
  } else {
    const int magnitude = (std::abs(shares) + kDenominator / 2) / kDenominator;
    return source + (shares < 0 ? -magnitude : magnitude);
  }
}

bool SameColour(const Pixel& a, const Pixel& b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

bool IsGreyTable(const Pixel* table, int count) {
  return std::all_of(table, table + count,
                     [](const Pixel& p) { return p.blue == p.green && p.green == p.red; });
}

bool IsStandardEightBitTable(const Pixel* table, int count) {
  Pixel standard[256];
  if (count != 256 || !FillStandardTable(8, standard)) return false;
  return std::equal(table, table + count, standard, SameColour);
}

}  // namespace

bool Diffuses(DitherMethod method) {
  switch (method) {
    case DitherMethod::kNearest:
    case DitherMethod::kNearestLuma:
    case DitherMethod::kBayer8:
    case DitherMethod::kBlueNoise:
      return false;
    default:
      return true;
  }
}

namespace {

bool IsOrdered(DitherMethod method) {
  return method == DitherMethod::kBayer8 || method == DitherMethod::kBlueNoise;
}

// Rec. 601 luma in whole levels of the channels' own scale, rounded half up.
int Luma(int blue, int green, int red) {
  return (299 * red + 587 * green + 114 * blue + 500) / 1000;
}

// The entries that the colours of a cube of 8 levels a side take, found out on the cube's first
// use, so that error diffusion, where every choice waits for the one before, seldom waits on the
// search's far larger answers. The nearest of a cube's own entries, the lowest index among
// equals, is the nearest of the table, since the table's answer for the colour is among them.
// Cubes end on multiples of 8 (cube c holds the levels 8c - 7 to 8c), where the halfway levels of
// the standard table's 32- and 64-level grid fall, so that nearly all its cubes take one entry.
// The colours take their channels blue, green, red as whole levels, so that the cube is found
// from registers; a Pixel put together on the way would be stored and read back whole.
Pixel ColourOf(const int* channels) {
  return Pixel{static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
               static_cast<std::uint8_t>(channels[2]), 0};
}

class CubeEntries {
 public:
  std::uint8_t Find(NearestColourSearch& search, const Pixel* table, const int* channels) {
    const Record& record = RecordOf(search, channels);
    if (record.count == 1) return record.entries[0];
    const Pixel colour = ColourOf(channels);
    if (record.count == kTooMany) return search.Find(colour);
    Pixel colours[kMostEntries];
    for (int k = 0; k < record.count; ++k) colours[k] = table[record.entries[k]];
    return record.entries[ScanNearestEntry(colours, record.count, colour)];
  }

 private:
  static constexpr int kSideBits = 3;
  static constexpr int kSide = 1 << kSideBits;
  static constexpr int kCubesPerAxis = 256 / kSide + 1;
  static constexpr int kMostEntries = 4;
  static constexpr std::uint8_t kUnknown = 0;
  static constexpr std::uint8_t kTooMany = kMostEntries + 1;

  struct Record {
    std::uint8_t count;
    std::uint8_t entries[kMostEntries];  // in increasing order
  };

  static int CubeOf(int level) { return (level + kSide - 1) >> kSideBits; }

  Record& RecordOf(NearestColourSearch& search, const int* channels) {
    Record& record =
        records[(CubeOf(channels[2]) * kCubesPerAxis + CubeOf(channels[1])) * kCubesPerAxis +
                CubeOf(channels[0])];
    if (record.count == kUnknown) record = Judge(search, ColourOf(channels));
    return record;
  }

  // The levels of level's cube: first to last.
  static void CubeLevels(int level, int& first, int& last) {
    const int cube = CubeOf(level);
    first = std::max(cube * kSide - (kSide - 1), 0);
    last = std::min(cube * kSide, 255);
  }

  // Every colour of the cube of colour through the search.
  static Record Judge(NearestColourSearch& search, const Pixel& colour) {
    int red[2], green[2], blue[2];
    CubeLevels(colour.red, red[0], red[1]);
    CubeLevels(colour.green, green[0], green[1]);
    CubeLevels(colour.blue, blue[0], blue[1]);
    Pixel colours[kSide * kSide * kSide] = {};
    int count = 0;
    for (int r = red[0]; r <= red[1]; ++r) {
      for (int g = green[0]; g <= green[1]; ++g) {
        for (int b = blue[0]; b <= blue[1]; ++b) {
          colours[count++] = Pixel{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(r), 0};
        }
      }
    }
    // In one call, so that the search's row loop takes them all.
    std::uint8_t entries[kSide * kSide * kSide];
    search.FindEach(colours, count, entries);
    bool taken[256] = {};
    for (int k = 0; k < count; ++k) taken[entries[k]] = true;
    Record record{};
    for (int entry = 0; entry < 256; ++entry) {
      if (!taken[entry]) continue;
      if (record.count == kMostEntries) return Record{kTooMany, {}};
      record.entries[record.count++] = static_cast<std::uint8_t>(entry);
    }
    return record;
  }

  Record records[kCubesPerAxis * kCubesPerAxis * kCubesPerAxis] = {};
};

}  // namespace

// What a ditherer keeps: its table and how its entries are chosen, the tone curves, the summed
// shares for each pixel and channel of the rows the kernel reaches (a ring of rows taken in
// turn, each with margins for the taps beyond the edges), a row of wanted colours, and the maps
// of each way to the entries.
struct DitherRows::State {
  DitherMethod method;
  int width;
  int height;
  int entries;
  Pixel table[256];
  bool grey;      // a grey table: luma is dithered
  bool linear;    // in light rather than code values
  bool standard;  // the standard 8-bit table
  bool toned;     // a gamma other than 1
  std::uint8_t gammaOf[256];
  std::uint16_t lightOf[256];  // the linear level of each code value; the code value itself
  // Per entry: its grey (on grey tables) and its channels blue, green, red, in the working scale.
  int levels[256][kChannels];
  // On grey tables, by luma in the working scale: the nearest grey's entry, and the entries of
  // the greys at or below and above it (the same one at the ends).
  std::unique_ptr<std::uint8_t[]> nearestGrey;
  std::unique_ptr<std::uint8_t[]> greyBelow;
  std::unique_ptr<std::uint8_t[]> greyAbove;
  // On grey tables, by a luma and its shares plus the top (0 to three times the top): the
  // nearest grey's entry to the clamped level in the low byte, the clamped level less that grey
  // above it.
  std::unique_ptr<std::int32_t[]> greySteps;
  std::size_t rowLength = 0;
  // A column's shares: its channels packed in one word (PackedShares), or, dithered in lanes,
  // two words that hold them as four 32-bit lanes.
  std::unique_ptr<std::int64_t[]> shares;
  int wordsPerColumn = 1;
  bool inLanes = false;
  std::unique_ptr<Pixel[]> wanted;
  CubeEntries cubeEntries;
  // The entry pair of a colour under ordered dithering on colour tables.
  struct Pair {
    std::uint8_t nearest = 0;
    std::uint8_t other = 0;
    std::int32_t along = 0;    // (c - n).(m - n), 0 when the colour stays n
    std::int32_t squared = 1;  // |m - n|^2
  };
  // Per entry, in increasing order, the entries of other colours nearest it that may be its
  // pair's second.
  static constexpr int kNeighbours = 8;
  // The first entry of each colour, in increasing order, where a table has few colours, and its
  // levels; the first again in the places beyond them.
  static constexpr int kFewColours = 8;
  std::uint8_t distinct[kFewColours];
  int fewLevels[kFewColours][kChannels];
  // Per place: eight times the colour's squared length plus the place, and its DotFactor with
  // the channels in reverse order.
  int fewKeys[kFewColours];
  std::uint64_t fewFactors[kFewColours];
  // Channels of 0 to 255, c0 + c1 2^21 + c2 2^42: the product of one colour's word and another's
  // reversed holds their dot product, at most 195075, in bits 42 to 62, each lower power's sum of
  // products being less than 2^21, so that one multiplication takes the dot product.
  static std::uint64_t DotFactor(const int* channels) {
    return std::uint64_t(channels[0]) | std::uint64_t(channels[1]) << 21 |
           std::uint64_t(channels[2]) << 42;
  }
  static int SixteenDots(std::uint64_t packed, std::uint64_t reversed) {
    return static_cast<int>((packed * reversed >> 38) & (std::uint64_t{0x1FFFFF} << 4));
  }
  int distinctCount = 0;
  std::uint8_t neighbours[256][kNeighbours];
  int neighbourCount[256];
  // Per entry and neighbour: the step from the entry to it, its squared length, and the entry's
  // dot product with the step, so that a colour's way along the step is one dot product less it.
  // Each within 3 x 4095^2. The places past an entry's neighbours hold no step, of length 1.
  struct Step {
    std::int32_t channels[kChannels];
    std::int32_t squared;
    std::int32_t start;
  };
  std::unique_ptr<Step[]> steps;  // kNeighbours per entry

  int Top() const { return linear ? kLinearTop : 255; }

  // The pixel's channels in the working scale: blue, green, red, or its luma on grey tables.
  template <int kCount, bool kLight>
  BWSHADE_ON_PATH void SourceIn(const Pixel& pixel, int* channels) const {
    const int blue = kLight ? lightOf[pixel.blue] : pixel.blue;
    const int green = kLight ? lightOf[pixel.green] : pixel.green;
    const int red = kLight ? lightOf[pixel.red] : pixel.red;
    if constexpr (kCount == 1) {
      channels[0] = Luma(blue, green, red);
    } else {
      channels[0] = blue;
      channels[1] = green;
      channels[2] = red;
    }
  }

  template <int kCount>
  void Source(const Pixel& pixel, int* channels) const {
    if (linear) return SourceIn<kCount, true>(pixel, channels);
    SourceIn<kCount, false>(pixel, channels);
  }

  std::int64_t* Row(int fileRow) {
    return RowAt(shares.get(), rowLength, fileRow % kHeldRows) + kMargin * wordsPerColumn;
  }
  void Clear(int fileRow) {
    std::int64_t* start = RowAt(shares.get(), rowLength, fileRow % kHeldRows);
    std::fill(start, start + rowLength, std::int64_t{0});
  }

  bool Prepare(const DitherOptions& options);
  void MapGreys();
  int NearestInLight(const int* channels) const;
  void FindNeighbours();
  // For a colour and its nearest entry.
  Pair PairOf(const Pixel& colour, int nearest) const;
};

namespace {

// The ways to the nearest entry of a colour whose pixel and shares sum to sums (kCount channels
// in the working scale, each from minus the scale's top to twice it): Choose clamps them to the
// scale, returns the nearest entry of that wanted colour and puts wanted less the entry in
// error. The colour tables' Pick takes the wanted colour and puts the entry's channels in
// chosen.

void ChannelsOf(const Pixel& colour, int* channels) {
  channels[0] = colour.blue;
  channels[1] = colour.green;
  channels[2] = colour.red;
}

// Every level a pixel plus its shares can reach, -255 to 510, clamped to 0..255. Where the choice
// itself waits on loads, one more load in place of the comparisons costs less than their work.
struct ClampedLevels {
  std::uint8_t levels[766] = {};
  constexpr ClampedLevels() {
    for (int v = -255; v <= 510; ++v)
      levels[v + 255] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  int Of(int value) const { return levels[value + 255]; }
};
constexpr ClampedLevels kClampedLevels;

// Code values: clamped through the table.
struct CodeValues {
  static constexpr bool kLight = false;
  static int Clamped(int level) { return kClampedLevels.Of(level); }
};
// Light: clamped to its scale.
struct LightValues {
  static constexpr bool kLight = true;
  static int Clamped(int level) { return std::clamp(level, 0, kLinearTop); }
};

// Grey tables: clamping, the nearest grey and the error in one load. The steps are held from the
// start (the state's greySteps at the sum 0): each pixel's index store might otherwise be
// taken to change where they are.
template <typename Values>
struct GreyChoice : Values {
  static constexpr int kCount = 1;
  const std::int32_t* steps;
  BWSHADE_ON_PATH int Choose(const int* sums, int* error) const {
    const std::int32_t step = steps[sums[0]];
    error[0] = step >> 8;
    return step & 0xFF;
  }
};

// Colour tables: the clamped channels, then Pick.
template <typename Picker>
struct ColourChoice : Picker {
  static constexpr int kCount = kChannels;
  BWSHADE_ON_PATH int Choose(const int* sums, int* error) const {
    int wanted[kChannels];
    for (int c = 0; c < kChannels; ++c) wanted[c] = Picker::Clamped(sums[c]);
    int chosen[kChannels];
    const int index = this->Pick(wanted, chosen);
    for (int c = 0; c < kChannels; ++c) error[c] = wanted[c] - chosen[c];
    return index;
  }
};

// Colour tables in light: the plain scan.
struct LightPicker : LightValues {
  const DitherRows::State& state;
  BWSHADE_ON_PATH int Pick(const int* wanted, int* chosen) const {
    const int index = state.NearestInLight(wanted);
    std::copy(state.levels[index], state.levels[index] + kChannels, chosen);
    return index;
  }
};

// The standard 8-bit table: the grid's entry is taken at once and confirmed off the path the
// next pixel waits on; where it does not answer the colour's whole cube, the cube map does.
struct StandardGridChoice : CodeValues {
  static constexpr int kCount = kChannels;
  NearestColourSearch& search;
  DitherRows::State& state;
  const StandardGrid& grid;

  BWSHADE_ON_PATH int Choose(const int* sums, int* error) const {
    std::uint32_t steps = 0;
    for (int c = 0; c < kChannels; ++c) {
      const std::int32_t step = grid.Step(c, sums[c]);
      error[c] = StandardGrid::Error(step);
      steps += static_cast<std::uint32_t>(step);
    }
    const int entry = StandardGrid::Entry(steps);
    if (grid.AnswersCube(StandardGrid::Cube(steps))) return entry;
    int wanted[kChannels];
    for (int c = 0; c < kChannels; ++c) wanted[c] = Clamped(sums[c]);
    const int found = state.cubeEntries.Find(search, state.table, wanted);
    for (int c = 0; c < kChannels; ++c) error[c] = wanted[c] - state.levels[found][c];
    return found;
  }
};

// Any colour table: through the cube map.
struct AnyTablePicker : CodeValues {
  NearestColourSearch& search;
  DitherRows::State& state;

  BWSHADE_ON_PATH int Pick(const int* wanted, int* chosen) const {
    const int index = state.cubeEntries.Find(search, state.table, wanted);
    ChannelsOf(state.table[index], chosen);
    return index;
  }
};

// Tables of up to eight colours (a panel's): the distinct colour nearest the wanted one, the
// first of the nearest, which is the plain scan's answer without its wait on memory. Squared
// distances are ordered as |colour|^2 - 2 wanted.colour, the wanted colour's own |wanted|^2 being
// the same for all; each takes eight times that plus its colour's place in the low bits, so that
// the least is the first least, found in three rounds of pairs. The places past the table's
// colours repeat its first colour, never less.
struct FewColoursChoice : CodeValues {
  static constexpr int kCount = kChannels;
  const DitherRows::State& state;

  BWSHADE_ON_PATH int Choose(const int* sums, int* error) const {
    constexpr int kFew = DitherRows::State::kFewColours;
    int wanted[kChannels];
    for (int c = 0; c < kChannels; ++c) wanted[c] = std::clamp(sums[c], 0, 255);
    const std::uint64_t packed = DitherRows::State::DotFactor(wanted);
    int keys[kFew];
    BWSHADE_EVERY_TAP
    for (int k = 0; k < kFew; ++k) {
      keys[k] = state.fewKeys[k] - DitherRows::State::SixteenDots(packed, state.fewFactors[k]);
    }
    BWSHADE_EVERY_TAP
    for (int step = 1; step < kFew; step *= 2) {
      BWSHADE_EVERY_TAP
      for (int k = 0; k < kFew; k += 2 * step) keys[k] = std::min(keys[k], keys[k + step]);
    }
    const int place = keys[0] & (kFew - 1);
    for (int c = 0; c < kChannels; ++c) error[c] = wanted[c] - state.fewLevels[place][c];
    return state.distinct[place];
  }
};

// A row held contiguously, and one of an image's columns: row[x] is pixel x of the row.
struct ContiguousRow {
  Pixel* pixels;
  Pixel& operator[](int x) const { return pixels[x]; }
};
struct ColumnsRow {
  Pixel* const* columns;
  int y;
  Pixel& operator[](int x) const { return columns[x][y]; }
};

// One row of error diffusion in the direction kStep. The shares of the row itself stay in locals,
// so that each pixel's choice waits on no memory; those for later rows gather in locals too, one
// window of the columns the taps reach per row ahead, and each column's total is added where it
// goes once no later pixel can reach it, so each pixel costs one addition in memory per row
// ahead rather than one per tap.
// The rows ahead a kernel reaches, and how far behind and ahead of the pixel its taps on them go.
template <typename Kernel>
constexpr int RowsAhead() {
  int rows = 0;
  for (const Tap& tap : Kernel::kTaps) rows = std::max(rows, tap.rowsAhead);
  return rows;
}
template <typename Kernel>
constexpr int ReachAhead(int sign) {
  int reach = 0;
  for (const Tap& tap : Kernel::kTaps) {
    if (tap.rowsAhead > 0) reach = std::max(reach, sign * tap.dx);
  }
  return reach;
}

template <typename Kernel, int kStep, typename Choice, typename Row>
void DiffuseRowTowards(const Choice& choice, DitherRows::State& state, int fileRow, Row row,
                       std::uint8_t* indices) {
  constexpr int kCount = Choice::kCount;
  constexpr int kRowsAhead = RowsAhead<Kernel>();
  constexpr int kBehind = ReachAhead<Kernel>(-1);
  constexpr int kWindow = kBehind + ReachAhead<Kernel>(1) + 1;
  const int width = state.width;
  std::int64_t* ahead[kHeldRows];
  for (int r = 0; r < kHeldRows; ++r) ahead[r] = state.Row(fileRow + r);
  int inRow[kMargin + 1][kCount] = {};
  // later[r - 1][j]: the shares gathered for row r ahead at dx = j - kBehind from the pixel.
  std::int64_t later[kRowsAhead][kWindow] = {};
  int x = kStep == 1 ? 0 : width - 1;
  for (int i = 0; i < width; ++i, x += kStep) {
    int given[kCount];
    PackedShares<kCount>::Unpack(ahead[0][x], given);
    int source[kCount];
    state.SourceIn<kCount, Choice::kLight>(row[x], source);
    // The wanted colour is clamped to the channel range, so every error stays within the scale
    // and every sum of shares within the scale times the denominator.
    int sums[kCount];
    for (int c = 0; c < kCount; ++c) {
      sums[c] = SourcePlusShare<Kernel::kDenominator>(source[c], given[c] + inRow[0][c]);
    }
    int error[kCount];
    const int chosen = choice.Choose(sums, error);
    indices[x] = static_cast<std::uint8_t>(chosen);
    row[x] = state.table[chosen];
    for (int k = 0; k < kMargin; ++k) {
      for (int c = 0; c < kCount; ++c) inRow[k][c] = inRow[k + 1][c];
    }
    for (int c = 0; c < kCount; ++c) inRow[kMargin][c] = 0;
    const std::int64_t packed = PackedShares<kCount>::Pack(error);
    BWSHADE_EVERY_TAP
    for (const Tap& tap : Kernel::kTaps) {
      if (tap.rowsAhead == 0) {
        for (int c = 0; c < kCount; ++c) inRow[tap.dx - 1][c] += tap.weight * error[c];
      } else {
        later[tap.rowsAhead - 1][tap.dx + kBehind] += tap.weight * packed;
      }
    }
    for (int r = 0; r < kRowsAhead; ++r) {
      ahead[r + 1][x - kStep * kBehind] += later[r][0];
      for (int j = 0; j + 1 < kWindow; ++j) later[r][j] = later[r][j + 1];
      later[r][kWindow - 1] = 0;
    }
  }
  // The columns the taps reached past the last one added.
  for (int r = 0; r < kRowsAhead; ++r) {
    for (int j = 0; j + 1 < kWindow; ++j) ahead[r + 1][x + kStep * (j - kBehind)] += later[r][j];
  }
  state.Clear(fileRow);
}

template <typename Kernel, typename Choice, typename Row>
void DiffuseRow(const Choice& choice, DitherRows::State& state, int fileRow, Row row,
                std::uint8_t* indices) {
  if (Kernel::kSerpentine && fileRow % 2 == 1) {
    DiffuseRowTowards<Kernel, -1>(choice, state, fileRow, row, indices);
  } else {
    DiffuseRowTowards<Kernel, 1>(choice, state, fileRow, row, indices);
  }
}

#if defined(BWSHADE_X86_KERNELS)
// Where the processor has AVX2, a pixel's channels are dithered in the lanes of one register from
// its shares to its error, so that the wait of each pixel on the one before is a few vector steps
// rather than a round of scalar ones: the shares rounded as SourcePlusShare rounds them, the
// clamp, the choice, the error. The same integers as the plain choices, so the same entries; on
// the standard table and on tables of up to eight colours in code values. The rows ahead keep
// each column's shares as four 32-bit lanes, the fourth 0.
#define BWSHADE_LANES __attribute__((target("avx2"), always_inline)) inline

// The kernels' weights, each a constant where the taps are unrolled, as shifts and an addition.
BWSHADE_LANES __m128i TimesWeight(__m128i error, int weight) {
  switch (weight) {
    case 1:
      return error;
    case 2:
      return _mm_slli_epi32(error, 1);
    case 3:
      return _mm_add_epi32(_mm_slli_epi32(error, 1), error);
    case 4:
      return _mm_slli_epi32(error, 2);
    case 5:
      return _mm_add_epi32(_mm_slli_epi32(error, 2), error);
    case 7:
      return _mm_sub_epi32(_mm_slli_epi32(error, 3), error);
    case 8:
      return _mm_slli_epi32(error, 3);
    default:
      return _mm_mullo_epi32(error, _mm_set1_epi32(weight));
  }
}

// The quotient of n / kDenominator for 0 <= n <= 255 kDenominator + kDenominator / 2 (code values'
// shares, rounded) as (n kMultiplier) >> 20, whose product fits 31 bits: exact over that range.
template <int kDenominator>
struct DivisionByMultiplying {
  static constexpr int kShift = 20;
  static constexpr int kMultiplier = ((1 << kShift) + kDenominator - 1) / kDenominator;
  static constexpr int kLargest = 255 * kDenominator + kDenominator / 2;
  static constexpr bool IsExact() {
    for (int n = 0; n <= kLargest; ++n) {
      if ((n * kMultiplier) >> kShift != n / kDenominator) return false;
    }
    return true;
  }
  static_assert(kLargest <= INT32_MAX / kMultiplier, "products fit 31 bits");
  static_assert(IsExact(), "the multiplication divides exactly");
};

// SourcePlusShare in the lanes: for a power of two one shift; otherwise the magnitude rounded
// half up, divided by multiplying, and given the shares' sign.
template <int kDenominator>
BWSHADE_LANES __m128i SourcePlusShares(__m128i source, __m128i shares) {
  const __m128i half = _mm_set1_epi32(kDenominator / 2);
  if constexpr ((kDenominator & (kDenominator - 1)) == 0) {
    constexpr int kBits = BitsOf(kDenominator);
    const __m128i base = _mm_add_epi32(_mm_slli_epi32(source, kBits), half);
    return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(shares, base), _mm_srai_epi32(shares, 31)),
                          kBits);
  } else {
    using Division = DivisionByMultiplying<kDenominator>;
    const __m128i magnitude =
        _mm_srli_epi32(_mm_mullo_epi32(_mm_add_epi32(_mm_abs_epi32(shares), half),
                                       _mm_set1_epi32(Division::kMultiplier)),
                       Division::kShift);
    return _mm_add_epi32(source, _mm_sign_epi32(magnitude, shares));
  }
}

BWSHADE_LANES __m128i ChannelLanes(const int* channels) {
  return _mm_setr_epi32(channels[0], channels[1], channels[2], 0);
}

// Up to eight colours: the eight dot products from two multiplications of 16-bit pairs, the
// least key in three rounds across the lanes, and its place picking its colour without leaving
// the registers.
class FewColoursInLanes {
 public:
  static constexpr int kFew = DitherRows::State::kFewColours;

  __attribute__((target("avx2"))) explicit FewColoursInLanes(const DitherRows::State& state)
      : state(state) {
    alignas(16) std::int16_t blueGreen[2 * kFew];
    alignas(16) std::int16_t red[2 * kFew];
    alignas(32) std::int32_t colourBytes[kFew];
    for (int k = 0; k < kFew; ++k) {
      const int* colour = state.fewLevels[k];
      blueGreen[2 * k] = static_cast<std::int16_t>(colour[0]);
      blueGreen[2 * k + 1] = static_cast<std::int16_t>(colour[1]);
      red[2 * k] = static_cast<std::int16_t>(colour[2]);
      red[2 * k + 1] = 0;
      colourBytes[k] = colour[0] | colour[1] << 8 | colour[2] << 16;
    }
    blueGreenLow = Load(blueGreen);
    blueGreenHigh = Load(blueGreen + 8);
    redLow = Load(red);
    redHigh = Load(red + 8);
    keysLow = Load(state.fewKeys);
    keysHigh = Load(state.fewKeys + 4);
    colours = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colourBytes));
  }

  // The error that wanted leaves; the entry chosen goes to entry.
  BWSHADE_LANES __m128i Choose(__m128i wanted, int& entry) const {
    const __m128i pairs = _mm_packs_epi32(wanted, wanted);
    const __m128i wantedBlueGreen = _mm_shuffle_epi32(pairs, 0x00);
    const __m128i wantedRed = _mm_and_si128(_mm_shuffle_epi32(pairs, 0x55), _mm_set1_epi32(0xFFFF));
    const __m128i dotsLow = _mm_add_epi32(_mm_madd_epi16(wantedBlueGreen, blueGreenLow),
                                          _mm_madd_epi16(wantedRed, redLow));
    const __m128i dotsHigh = _mm_add_epi32(_mm_madd_epi16(wantedBlueGreen, blueGreenHigh),
                                           _mm_madd_epi16(wantedRed, redHigh));
    __m128i least = _mm_min_epi32(_mm_sub_epi32(keysLow, _mm_slli_epi32(dotsLow, 4)),
                                  _mm_sub_epi32(keysHigh, _mm_slli_epi32(dotsHigh, 4)));
    least = _mm_min_epi32(least, _mm_shuffle_epi32(least, 0x4E));
    least = _mm_min_epi32(least, _mm_shuffle_epi32(least, 0xB1));
    const __m128i places = _mm_and_si128(least, _mm_set1_epi32(kFew - 1));
    const __m128i colour = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(colours, _mm256_castsi128_si256(places)));
    const __m128i spread =
        _mm_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1);
    entry = state.distinct[_mm_cvtsi128_si32(places)];
    return _mm_sub_epi32(wanted, _mm_shuffle_epi8(colour, spread));
  }

 private:
  template <typename Lanes>
  __attribute__((target("avx2"))) static __m128i Load(const Lanes* lanes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
  }

  const DitherRows::State& state;
  __m128i blueGreenLow, blueGreenHigh, redLow, redHigh, keysLow, keysHigh;
  __m256i colours;
};

// The standard table: each channel's nearest grid level in the lanes (the lower at a tie, as the
// grid's steps take it), while the entry and its cube are found from the grid's steps off the
// path the next pixel waits on; where the grid does not answer the cube, the cube map does.
class StandardGridInLanes {
 public:
  __attribute__((target("avx2")))
  StandardGridInLanes(NearestColourSearch& search, DitherRows::State& state)
      : search(search),
        state(state),
        grid(StandardGrid::Get()),
        halves(Lanes([](int c) { return StandardGrid::kSteps[c] / 2 - 1; })),
        shifts(Lanes([](int c) { return BitsOf(StandardGrid::kSteps[c]); })),
        tops(Lanes([](int c) { return StandardGrid::kTopSteps[c]; })) {}

  BWSHADE_LANES __m128i Choose(__m128i wanted, int& entry) const {
    const __m128i steps =
        _mm_min_epi32(_mm_srlv_epi32(_mm_add_epi32(wanted, halves), shifts), tops);
    const __m128i error = _mm_sub_epi32(wanted, _mm_sllv_epi32(steps, shifts));
    int levels[kChannels] = {_mm_cvtsi128_si32(wanted), _mm_extract_epi32(wanted, 1),
                             _mm_extract_epi32(wanted, 2)};
    std::uint32_t summed = 0;
    for (int c = 0; c < kChannels; ++c)
      summed += static_cast<std::uint32_t>(grid.Step(c, levels[c]));
    entry = StandardGrid::Entry(summed);
    if (grid.AnswersCube(StandardGrid::Cube(summed))) return error;
    entry = state.cubeEntries.Find(search, state.table, levels);
    return _mm_sub_epi32(wanted, ChannelLanes(state.levels[entry]));
  }

 private:
  // The grid's numbers per channel, 0 in the fourth lane.
  template <typename Of>
  __attribute__((target("avx2"))) static __m128i Lanes(Of of) {
    return _mm_setr_epi32(of(0), of(1), of(2), 0);
  }

  NearestColourSearch& search;
  DitherRows::State& state;
  const StandardGrid& grid;
  // GridStep's rounding, as a shift: the grid's steps are powers of two.
  __m128i halves, shifts, tops;
};

template <typename Kernel, int kStep, typename Choice, typename Row>
BWSHADE_LANES void DiffuseInLanesTowards(const Choice& choice, DitherRows::State& state,
                                         int fileRow, Row row, std::uint8_t* indices) {
  const auto lanes = [](std::int64_t* words, int column) {
    return reinterpret_cast<__m128i*>(words + 2 * std::ptrdiff_t{column});
  };
  std::int64_t* ahead[kHeldRows];
  for (int r = 0; r < kHeldRows; ++r) ahead[r] = state.Row(fileRow + r);
  const __m128i zero = _mm_setzero_si128();
  // The fourth lane, alpha's, stays 0 from the source on.
  const __m128i top = _mm_setr_epi32(255, 255, 255, 0);
  __m128i inRow[kMargin + 1] = {zero, zero, zero};
  int x = kStep == 1 ? 0 : state.width - 1;
  for (int i = 0; i < state.width; ++i, x += kStep) {
    std::int32_t bytes;
    std::memcpy(&bytes, &row[x], sizeof bytes);
    const __m128i source = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
    const __m128i shares = _mm_add_epi32(_mm_loadu_si128(lanes(ahead[0], x)), inRow[0]);
    const __m128i sums = SourcePlusShares<Kernel::kDenominator>(source, shares);
    const __m128i wanted = _mm_min_epi32(_mm_max_epi32(sums, zero), top);
    int chosen = 0;
    const __m128i error = choice.Choose(wanted, chosen);
    indices[x] = static_cast<std::uint8_t>(chosen);
    row[x] = state.table[chosen];
    for (int k = 0; k < kMargin; ++k) inRow[k] = inRow[k + 1];
    inRow[kMargin] = zero;
    BWSHADE_EVERY_TAP
    for (const Tap& tap : Kernel::kTaps) {
      const __m128i share = TimesWeight(error, tap.weight);
      if (tap.rowsAhead == 0) {
        inRow[tap.dx - 1] = _mm_add_epi32(inRow[tap.dx - 1], share);
      } else {
        __m128i* at = lanes(ahead[tap.rowsAhead], x + kStep * tap.dx);
        _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), share));
      }
    }
  }
  state.Clear(fileRow);
}

template <typename Kernel, typename Choice, typename Row>
__attribute__((target("avx2"))) void DiffuseInLanes(const Choice& choice, DitherRows::State& state,
                                                    int fileRow, Row row, std::uint8_t* indices) {
  if (Kernel::kSerpentine && fileRow % 2 == 1) {
    DiffuseInLanesTowards<Kernel, -1>(choice, state, fileRow, row, indices);
  } else {
    DiffuseInLanesTowards<Kernel, 1>(choice, state, fileRow, row, indices);
  }
}

template <typename Kernel, typename Row>
__attribute__((target("avx2"))) void DiffuseWithTableInLanes(DitherRows::State& state, int fileRow,
                                                             Row row, std::uint8_t* indices) {
  if (state.standard) {
    NearestColourSearch& search = NearestColourSearch::ForTable(state.table, state.entries);
    return DiffuseInLanes<Kernel>(StandardGridInLanes(search, state), state, fileRow, row, indices);
  }
  DiffuseInLanes<Kernel>(FewColoursInLanes(state), state, fileRow, row, indices);
}
#endif

template <typename Kernel, typename Row>
void DiffuseWithTable(DitherRows::State& state, int fileRow, Row row, std::uint8_t* indices) {
  if (state.grey) {
    const std::int32_t* steps = state.greySteps.get() + state.Top();
    if (state.linear) {
      return DiffuseRow<Kernel>(GreyChoice<LightValues>{{}, steps}, state, fileRow, row, indices);
    }
    return DiffuseRow<Kernel>(GreyChoice<CodeValues>{{}, steps}, state, fileRow, row, indices);
  }
  if (state.linear) {
    return DiffuseRow<Kernel>(ColourChoice<LightPicker>{{{}, state}}, state, fileRow, row, indices);
  }
#if defined(BWSHADE_X86_KERNELS)
  if (state.inLanes) return DiffuseWithTableInLanes<Kernel>(state, fileRow, row, indices);
#endif
  NearestColourSearch& search = NearestColourSearch::ForTable(state.table, state.entries);
  if (state.standard) {
    return DiffuseRow<Kernel>(StandardGridChoice{{}, search, state, StandardGrid::Get()}, state,
                              fileRow, row, indices);
  }
  if (state.distinctCount <= DitherRows::State::kFewColours) {
    return DiffuseRow<Kernel>(FewColoursChoice{{}, state}, state, fileRow, row, indices);
  }
  DiffuseRow<Kernel>(ColourChoice<AnyTablePicker>{{{}, search, state}}, state, fileRow, row,
                     indices);
}

template <typename Row>
void DiffusedRow(DitherRows::State& state, int fileRow, Row row, std::uint8_t* indices) {
  switch (state.method) {
    case DitherMethod::kAtkinson:
      return DiffuseWithTable<Atkinson>(state, fileRow, row, indices);
    case DitherMethod::kJarvis:
      return DiffuseWithTable<Jarvis>(state, fileRow, row, indices);
    case DitherMethod::kStucki:
      return DiffuseWithTable<Stucki>(state, fileRow, row, indices);
    case DitherMethod::kBurkes:
      return DiffuseWithTable<Burkes>(state, fileRow, row, indices);
    case DitherMethod::kSierra:
      return DiffuseWithTable<Sierra>(state, fileRow, row, indices);
    case DitherMethod::kSierra2:
      return DiffuseWithTable<Sierra2>(state, fileRow, row, indices);
    case DitherMethod::kSierraLite:
      return DiffuseWithTable<SierraLite>(state, fileRow, row, indices);
    default:
      return DiffuseWithTable<FloydSteinberg>(state, fileRow, row, indices);
  }
}

// The threshold rank of pixel (x, y) and the matrix's count of ranks.
struct Threshold {
  int rank;
  int count;
};
Threshold ThresholdAt(DitherMethod method, int x, int y) {
  if (method == DitherMethod::kBayer8) return {kBayer8[(y % 8) * 8 + x % 8], 64};
  return {kBlueNoise[(y % kBlueNoiseSide) * kBlueNoiseSide + x % kBlueNoiseSide],
          kBlueNoiseSide * kBlueNoiseSide};
}

// Whether the rank takes the second of two entries at along / squared of the way to it.
bool TakesSecond(Threshold threshold, std::int64_t along, std::int64_t squared) {
  return (2 * threshold.rank + 1) * squared < 2 * std::int64_t{threshold.count} * along;
}

// Each pixel's nearest entry by the table's rule: in light by the plain scan, otherwise the
// row's colours through the search in one call.
template <typename Row>
void NearestColoursRow(DitherRows::State& state, Row row, std::uint8_t* indices) {
  if (state.linear) {
    for (int x = 0; x < state.width; ++x) {
      int channels[kChannels];
      state.Source<kChannels>(row[x], channels);
      indices[x] = static_cast<std::uint8_t>(state.NearestInLight(channels));
    }
    return;
  }
  Pixel* wanted = state.wanted.get();
  for (int x = 0; x < state.width; ++x) wanted[x] = row[x];
  NearestColourSearch::ForTable(state.table, state.entries).FindEach(wanted, state.width, indices);
}

// A run of one colour takes its pair once: flat areas cost little, while a photograph's colours
// seldom come again soon enough for a store of them to pay.
template <typename Row>
void OrderedRow(DitherRows::State& state, int y, Row row, std::uint8_t* indices) {
  if (!state.grey) NearestColoursRow(state, row, indices);
  DitherRows::State::Pair pair;
  Pixel paired{};
  for (int x = 0; x < state.width; ++x) {
    const Threshold threshold = ThresholdAt(state.method, x, y);
    if (state.grey) {
      int luma = 0;
      state.Source<1>(row[x], &luma);
      const int below = state.greyBelow[static_cast<std::size_t>(luma)];
      const int above = state.greyAbove[static_cast<std::size_t>(luma)];
      const int low = state.levels[below][0];
      indices[x] = static_cast<std::uint8_t>(
          TakesSecond(threshold, luma - low, state.levels[above][0] - low) ? above : below);
    } else {
      if (x == 0 || !SameColour(row[x], paired)) {
        paired = row[x];
        pair = state.PairOf(paired, indices[x]);
      }
      indices[x] = TakesSecond(threshold, pair.along, pair.squared) ? pair.other : pair.nearest;
    }
    // In the same loop, while the pixel's place is at hand.
    row[x] = state.table[indices[x]];
  }
}

template <typename Row>
void NearestRow(DitherRows::State& state, Row row, std::uint8_t* indices) {
  if (!state.grey || state.method != DitherMethod::kNearestLuma) {
    NearestColoursRow(state, row, indices);
    for (int x = 0; x < state.width; ++x) row[x] = state.table[indices[x]];
    return;
  }
  for (int x = 0; x < state.width; ++x) {
    int luma = 0;
    state.Source<1>(row[x], &luma);
    indices[x] = state.nearestGrey[static_cast<std::size_t>(luma)];
    row[x] = state.table[indices[x]];
  }
}

// Whether a ditherer works in lanes: error diffusion on the standard table or one of up to eight
// colours, in code values, where the processor has AVX2.
bool DithersInLanes(DitherMethod method, bool grey, bool linear, bool standard,
                    int distinctColours) {
  bool inLanes = false;
#if defined(BWSHADE_X86_KERNELS)
  inLanes = KernelLevel() == VectorLevel::kAvx2;
#endif
  return inLanes && Diffuses(method) && !grey && !linear &&
         (standard || distinctColours <= DitherRows::State::kFewColours);
}

}  // namespace

bool DitherRows::State::Prepare(const DitherOptions& options) {
  if (!(options.gamma >= 0.1 && options.gamma <= 10.0)) return false;
  grey = IsGreyTable(table, entries);
  linear = options.linear;
  standard = IsStandardEightBitTable(table, entries);
  toned = options.gamma != 1.0;
  if (toned) FillGammaTable(options.gamma, gammaOf);
  if (linear) {
    FillLinearTable(lightOf);
  } else {
    for (int v = 0; v < 256; ++v) lightOf[v] = static_cast<std::uint16_t>(v);
  }
  for (int i = 0; i < entries; ++i) {
    Source<kChannels>(table[i], levels[i]);
  }
  for (int i = 0; i < entries && distinctCount <= kFewColours; ++i) {
    bool repeated = false;
    for (int k = 0; k < distinctCount && k < kFewColours; ++k) {
      repeated = repeated || std::equal(levels[i], levels[i] + kChannels, levels[distinct[k]]);
    }
    if (repeated) continue;
    if (distinctCount < kFewColours) distinct[distinctCount] = static_cast<std::uint8_t>(i);
    ++distinctCount;
  }
  for (int k = 0; k < kFewColours; ++k) {
    if (k >= distinctCount) distinct[k] = distinct[0];
    std::copy(levels[distinct[k]], levels[distinct[k]] + kChannels, fewLevels[k]);
    const int* colour = fewLevels[k];
    const int reversed[kChannels] = {colour[2], colour[1], colour[0]};
    fewFactors[k] = DotFactor(reversed);
    fewKeys[k] = 8 * (colour[0] * colour[0] + colour[1] * colour[1] + colour[2] * colour[2]) + k;
  }
  inLanes = DithersInLanes(method, grey, linear, standard, distinctCount);
  wordsPerColumn = inLanes ? 2 : 1;
  std::size_t total = 0;
  const auto columns = static_cast<std::size_t>(width) + 2 * kMargin;
  if (!MultiplySizes(columns, static_cast<std::size_t>(wordsPerColumn), rowLength) ||
      !MultiplySizes(rowLength, kHeldRows, total)) {
    return false;
  }
  shares.reset(new (std::nothrow) std::int64_t[total]());
  wanted.reset(new (std::nothrow) Pixel[static_cast<std::size_t>(width)]);
  const auto scale = static_cast<std::size_t>(Top()) + 1;
  if (grey) {
    nearestGrey.reset(new (std::nothrow) std::uint8_t[scale]);
    greyBelow.reset(new (std::nothrow) std::uint8_t[scale]);
    greyAbove.reset(new (std::nothrow) std::uint8_t[scale]);
    greySteps.reset(new (std::nothrow) std::int32_t[3 * scale - 2]);
    if (nearestGrey == nullptr || greyBelow == nullptr || greyAbove == nullptr ||
        greySteps == nullptr) {
      return false;
    }
    MapGreys();
  }
  if (IsOrdered(method) && !grey) {
    steps.reset(new (std::nothrow) Step[256 * kNeighbours]);
    if (steps == nullptr) return false;
    FindNeighbours();
  }
  return shares != nullptr && wanted != nullptr;
}

// For each luma v: the nearest grey (the lowest index among equals), the highest grey at or
// below v and the lowest above it (the lowest index of each), the table's ends beyond them.
void DitherRows::State::MapGreys() {
  int lowest = 0;
  int highest = 0;
  for (int i = 1; i < entries; ++i) {
    if (levels[i][0] < levels[lowest][0]) lowest = i;
    if (levels[i][0] > levels[highest][0]) highest = i;
  }
  for (int v = 0; v <= Top(); ++v) {
    int nearest = 0;
    int below = lowest;
    int above = highest;
    for (int i = 0; i < entries; ++i) {
      const int level = levels[i][0];
      if (std::abs(level - v) < std::abs(levels[nearest][0] - v)) nearest = i;
      if (level <= v && level > levels[below][0]) below = i;
      if (level > v && level < levels[above][0]) above = i;
    }
    if (levels[below][0] > v) below = lowest;
    if (levels[above][0] <= v) above = below;
    const auto at = static_cast<std::size_t>(v);
    nearestGrey[at] = static_cast<std::uint8_t>(nearest);
    greyBelow[at] = static_cast<std::uint8_t>(below);
    greyAbove[at] = static_cast<std::uint8_t>(above);
  }
  for (int sum = -Top(); sum <= 2 * Top(); ++sum) {
    const int level = std::clamp(sum, 0, Top());
    const int nearest = nearestGrey[static_cast<std::size_t>(level)];
    greySteps[static_cast<std::size_t>(sum + Top())] = (level - levels[nearest][0]) * 256 + nearest;
  }
}

// The nearest entry in the working scale by squared distance, the lowest index among equals.
int DitherRows::State::NearestInLight(const int* channels) const {
  int best = 0;
  std::int64_t bestDistance = -1;
  for (int i = 0; i < entries; ++i) {
    std::int64_t distance = 0;
    for (int c = 0; c < kChannels; ++c) {
      const std::int64_t d = channels[c] - levels[i][c];
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// For each entry, the kNeighbours colours nearest it by squared distance in the working scale,
// each as its lowest entry (the one nearest colours take), the lower index among equally near
// ones, kept in increasing index order.
void DitherRows::State::FindNeighbours() {
  bool repeated[256] = {};
  for (int i = 0; i < entries; ++i) {
    for (int j = 0; j < i && !repeated[i]; ++j) {
      repeated[i] = std::equal(levels[i], levels[i] + kChannels, levels[j]);
    }
  }
  for (int n = 0; n < entries; ++n) {
    std::int64_t distance[256];
    bool taken[256] = {};
    for (int i = 0; i < entries; ++i) {
      distance[i] = 0;
      for (int c = 0; c < kChannels; ++c) {
        const std::int64_t d = levels[i][c] - levels[n][c];
        distance[i] += d * d;
      }
    }
    int count = 0;
    for (; count < kNeighbours; ++count) {
      int best = -1;
      for (int i = 0; i < entries; ++i) {
        if (distance[i] > 0 && !repeated[i] && !taken[i] &&
            (best < 0 || distance[i] < distance[best])) {
          best = i;
        }
      }
      if (best < 0) break;
      taken[best] = true;
    }
    neighbourCount[n] = 0;
    std::fill(&steps[static_cast<std::size_t>(n * kNeighbours)],
              &steps[static_cast<std::size_t>((n + 1) * kNeighbours)], Step{{0, 0, 0}, 1, 0});
    for (int i = 0; i < entries; ++i) {
      if (!taken[i]) continue;
      Step& step = steps[static_cast<std::size_t>(n * kNeighbours + neighbourCount[n])];
      step = Step{{}, 0, 0};
      for (int c = 0; c < kChannels; ++c) {
        step.channels[c] = levels[i][c] - levels[n][c];
        step.squared += step.channels[c] * step.channels[c];
        step.start += levels[n][c] * step.channels[c];
      }
      neighbours[n][neighbourCount[n]++] = static_cast<std::uint8_t>(i);
    }
  }
}

// The nearest entry n and, of its neighbours ahead of it (along > 0), the one m whose segment
// from n passes nearest the colour: most along^2 / |m - n|^2, compared in doubles, which round
// each step exactly alike everywhere; the lowest index among equals.
DitherRows::State::Pair DitherRows::State::PairOf(const Pixel& colour, int nearest) const {
  int channels[kChannels];
  Source<kChannels>(colour, channels);
  Pair pair{static_cast<std::uint8_t>(nearest), static_cast<std::uint8_t>(nearest), 0, 1};
  // Every neighbour's closeness is worked out, the places past an entry's neighbours holding
  // none, and the best kept without a branch on it, since which is best changes from colour to
  // colour.
  const Step* step = &steps[static_cast<std::size_t>(nearest * kNeighbours)];
  std::int32_t along[kNeighbours];
  double closeness[kNeighbours];
  for (int k = 0; k < kNeighbours; ++k) {
    along[k] = -step[k].start;
    for (int c = 0; c < kChannels; ++c) along[k] += channels[c] * step[k].channels[c];
    closeness[k] = static_cast<double>(along[k]) * static_cast<double>(along[k]) /
                   static_cast<double>(step[k].squared);
  }
  double best = 0.0;
  int bestNeighbour = -1;
  for (int k = 0; k < kNeighbours; ++k) {
    const bool better = along[k] > 0 && closeness[k] > best;
    best = better ? closeness[k] : best;
    bestNeighbour = better ? k : bestNeighbour;
  }
  if (bestNeighbour >= 0) {
    pair.other = neighbours[nearest][bestNeighbour];
    pair.along = along[bestNeighbour];
    pair.squared = step[bestNeighbour].squared;
  }
  return pair;
}

DitherRows::DitherRows(const DitherOptions& options, int width, int height, const Pixel* table,
                       int count)
    : state(new (std::nothrow) State) {
  if (state == nullptr) return;
  state->method = options.method;
  state->width = width;
  state->height = height;
  state->entries = std::clamp(count, 1, 256);
  std::copy(table, table + state->entries, state->table);
  if (!state->Prepare(options)) state.reset();
}

DitherRows::DitherRows(DitherMethod method, int width, int height, const Pixel* table, int count)
    : DitherRows(DitherOptions{method}, width, height, table, count) {}

DitherRows::~DitherRows() = default;

bool DitherRows::IsReady() const { return state != nullptr; }

void DitherRows::DitherRow(Pixel* row, int y, std::uint8_t* indices) {
  DitherAnyRow(ContiguousRow{row}, y, indices);
}

void DitherRows::DitherColumnsRow(Pixel* const* columns, int y, std::uint8_t* indices) {
  DitherAnyRow(ColumnsRow{columns, y}, y, indices);
}

template <typename Row>
void DitherRows::DitherAnyRow(Row row, int y, std::uint8_t* indices) {
  State& held = *state;
  if (held.toned) {
    for (int x = 0; x < held.width; ++x) {
      Pixel& pixel = row[x];
      pixel = Pixel{held.gammaOf[pixel.blue], held.gammaOf[pixel.green], held.gammaOf[pixel.red],
                    pixel.alpha};
    }
  }
  if (Diffuses(held.method)) {
    DiffusedRow(held, held.height - 1 - y, row, indices);
  } else if (IsOrdered(held.method)) {
    OrderedRow(held, y, row, indices);
  } else {
    NearestRow(held, row, indices);
  }
}

}  // namespace bwshade
