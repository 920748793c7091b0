// Error diffusion keeps each pixel's error per channel in whole levels and spreads it in
// fractions of the kernel's denominator; a pixel takes the sum it was given divided by the
// denominator, rounded half away from zero. All of it is plain integer arithmetic, so every
// target gives the same bytes. Every pixel's choice waits on the one before, so the loops are
// compiled per table kind with the cheapest exact way to the nearest entry that the table allows.
#include "utilities/dither_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "bmp/nearest_colour_search.h"
#include "bmp/size_arithmetic.h"
#include "bmp/standard_palettes.h"
#include "utilities/dither_choices.h"

namespace bwshade {
namespace {

// A share of a pixel's error: weight / denominator of it to the pixel dx ahead in the row's own
// direction, rowsAhead rows further in file order.
struct Tap {
  int dx;
  int rowsAhead;
  int weight;
};

constexpr Tap kFloydSteinbergTaps[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
// Atkinson passes on only six eighths of the error, which keeps contrast in flat areas.
constexpr Tap kAtkinsonTaps[] = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};

// The kernels as types, so that each one's loop is compiled with its taps and denominator.
struct FloydSteinberg {
  static constexpr const Tap (&kTaps)[4] = kFloydSteinbergTaps;
  static constexpr int kDenominatorBits = 4;
  static constexpr bool kSerpentine = true;  // every other row right to left
};
struct Atkinson {
  static constexpr const Tap (&kTaps)[6] = kAtkinsonTaps;
  static constexpr int kDenominatorBits = 3;
  static constexpr bool kSerpentine = false;
};

bool Diffuses(DitherMethod method) {
  return method == DitherMethod::kFloydSteinberg || method == DitherMethod::kAtkinson;
}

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

// numerator / denominator (denominator > 0), rounded half away from zero.
inline int RoundedQuotient(int numerator, int denominator) {
  const int magnitude = (std::abs(numerator) + denominator / 2) / denominator;
  return numerator < 0 ? -magnitude : magnitude;
}

// The bit shift below must floor negative values, as every target's compiler does.
static_assert((-3 >> 1) == -2, "right shifts of negative values floor");

// source + RoundedQuotient(shares, 2^kBits) as one floor division, which a right shift is: half
// away from zero is floor((n + h) / d) for n >= 0 and floor((n + h - 1) / d) below, h = d / 2, and
// source whole divisors added inside the floor come out whole. So the wait for the shares is an
// add, the sign's add and the shift.
template <int kBits>
inline int SourcePlusShare(int source, int shares) {
  constexpr int kHalf = 1 << (kBits - 1);
  return (shares + (source << kBits) + kHalf - (shares < 0 ? 1 : 0)) >> kBits;
}

std::uint8_t Level(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

int ChebyshevDistance(const Pixel& a, const Pixel& b) {
  return std::max(
      {std::abs(a.blue - b.blue), std::abs(a.green - b.green), std::abs(a.red - b.red)});
}

// The largest step from a table colour to its nearest different one, in the channel that differs
// most: the spread of levels the pattern must cover to reach the neighbouring colours.
int BayerAmplitude(const Pixel* table, int count) {
  int amplitude = 0;
  for (int i = 0; i < count; ++i) {
    int nearest = 0;
    for (int j = 0; j < count; ++j) {
      const int distance = ChebyshevDistance(table[i], table[j]);
      if (distance > 0 && (nearest == 0 || distance < nearest)) nearest = distance;
    }
    amplitude = std::max(amplitude, nearest);
  }
  return amplitude;
}

// The offset of Bayer value b: (63 - 2b) / 128 of the amplitude, so the 64 offsets sit evenly
// around 0 and a level k / 64 of the way between two colours takes the upper one at k positions.
void FillBayerOffsets(int amplitude, int* offsets) {
  for (int p = 0; p < 64; ++p) offsets[p] = RoundedQuotient((63 - 2 * kBayer8[p]) * amplitude, 128);
}

bool SameColour(const Pixel& a, const Pixel& b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

// The tables with a shortcut to their nearest entries.
enum class TableKind { kBlackWhite, kSixteenGreys, kAllGreys, kStandardGrid, kAny };

bool IsGreyRamp(const Pixel* table, int count, int step) {
  if (count < 2 || (count - 1) * step != 255) return false;
  for (int i = 0; i < count; ++i) {
    const auto level = static_cast<std::uint8_t>(i * step);
    if (!SameColour(table[i], Pixel{level, level, level, 0})) return false;
  }
  return true;
}

bool IsStandardEightBitTable(const Pixel* table, int count) {
  Pixel standard[256];
  if (count != 256 || !FillStandardTable(8, standard)) return false;
  return std::equal(table, table + count, standard, SameColour);
}

TableKind KindOf(const Pixel* table, int count) {
  if (IsGreyRamp(table, count, 255)) return TableKind::kBlackWhite;
  if (IsGreyRamp(table, count, 17)) return TableKind::kSixteenGreys;
  if (IsGreyRamp(table, count, 1)) return TableKind::kAllGreys;
  if (IsStandardEightBitTable(table, count)) return TableKind::kStandardGrid;
  return TableKind::kAny;
}

// The entries that the colours of a cube of 8 levels a side take, found out on the cube's first
// use, so that error diffusion, where every choice waits for the one before, seldom waits on the
// search's far larger answers. The nearest of a cube's own entries, the lowest index among
// equals, is the nearest of the table, since the table's answer for the colour is among them.
// Cubes end on multiples of 8 (cube c holds the levels 8c - 7 to 8c), where the halfway levels of
// the standard table's 32- and 64-level grid fall, so that nearly all its cubes take one entry.
class CubeEntries {
 public:
  std::uint8_t Find(NearestColourSearch& search, const Pixel* table, const Pixel& colour) {
    const Record& record = RecordOf(search, colour);
    if (record.count == 1) return record.entries[0];
    if (record.count == kTooMany) return search.Find(colour);
    Pixel colours[kMostEntries];
    for (int k = 0; k < record.count; ++k) colours[k] = table[record.entries[k]];
    return record.entries[ScanNearestEntry(colours, record.count, colour)];
  }

  // Whether every colour of colour's cube takes entry.
  bool AllTake(NearestColourSearch& search, const Pixel& colour, int entry) {
    const Record& record = RecordOf(search, colour);
    return record.count == 1 && record.entries[0] == entry;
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

  Record& RecordOf(NearestColourSearch& search, const Pixel& colour) {
    Record& record =
        records[(CubeOf(colour.red) * kCubesPerAxis + CubeOf(colour.green)) * kCubesPerAxis +
                CubeOf(colour.blue)];
    if (record.count == kUnknown) record = Judge(search, colour);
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
    bool taken[256] = {};
    for (int r = red[0]; r <= red[1]; ++r) {
      for (int g = green[0]; g <= green[1]; ++g) {
        for (int b = blue[0]; b <= blue[1]; ++b) {
          taken[search.Find(Pixel{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                  static_cast<std::uint8_t>(r), 0})] = true;
        }
      }
    }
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

// The summed shares for each pixel and channel of the rows the kernel reaches, a ring of rows
// taken in turn, each with margins for the taps beyond the edges; a row of wanted colours; and
// what the choices of entries keep.
struct DitherRows::Errors {
  std::size_t rowLength = 0;
  std::unique_ptr<std::int16_t[]> values;  // each within 255 times the denominator
  std::unique_ptr<Pixel[]> wanted;
  TableKind kind;
  CubeEntries cubeEntries;
  StandardGrid grid;

  Errors(int width, TableKind kind) : kind(kind) {
    std::size_t total = 0;
    const auto columns = static_cast<std::size_t>(width) + 2 * kMargin;
    if (!MultiplySizes(columns, kChannels, rowLength) ||
        !MultiplySizes(rowLength, kHeldRows, total)) {
      return;
    }
    values.reset(new (std::nothrow) std::int16_t[total]());
    wanted.reset(new (std::nothrow) Pixel[static_cast<std::size_t>(width)]);
  }

  bool Held() const { return values != nullptr && wanted != nullptr; }

  // The errors of column 0 of the fileRow-th row; the margins lie before and after.
  std::int16_t* Row(int fileRow) {
    return RowAt(values.get(), rowLength, fileRow % kHeldRows) + kMargin * kChannels;
  }
  void Clear(int fileRow) {
    std::int16_t* start = RowAt(values.get(), rowLength, fileRow % kHeldRows);
    std::fill(start, start + rowLength, std::int16_t{0});
  }
};

namespace {

// The ways to the nearest entry of a wanted colour (channels blue, green, red, each 0 to 255):
// Choose returns the entry and puts its channels in chosen.

Pixel ColourOf(const int* channels) {
  return Pixel{static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
               static_cast<std::uint8_t>(channels[2]), 0};
}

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

// The standard 8-bit table is an 8 x 8 x 4 grid but for twenty fixed colours that replace some of
// its entries. The grid's entry is taken at once and confirmed off the path the next pixel waits
// on: it is the table's answer where no fixed colour ever wins over it, or where it kept its grid
// colour and the cube map knows the whole cube to take it.
struct StandardGridChoice {
  NearestColourSearch& search;
  const Pixel* table;
  DitherRows::Errors& held;

  static int Clamped(int level) { return kClampedLevels.Of(level); }

  int Choose(const int* wanted, int* chosen) const {
    int index = 0;
    for (int c = 0; c < kChannels; ++c) {
      chosen[c] = held.grid.levels[c][wanted[c]];
      index += held.grid.indexParts[c][wanted[c]];
    }
    const Pixel colour = ColourOf(wanted);
    if (held.grid.answersItsBox[index] ||
        (held.grid.keepsGridColour[index] && held.cubeEntries.AllTake(search, colour, index))) {
      return index;
    }
    index = held.cubeEntries.Find(search, table, colour);
    ChannelsOf(table[index], chosen);
    return index;
  }
};

// Any table: through the cube map.
struct AnyTableChoice {
  NearestColourSearch& search;
  const Pixel* table;
  DitherRows::Errors& held;

  static int Clamped(int level) { return kClampedLevels.Of(level); }

  int Choose(const int* wanted, int* chosen) const {
    const int index = held.cubeEntries.Find(search, table, ColourOf(wanted));
    ChannelsOf(table[index], chosen);
    return index;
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
// so that each pixel's choice waits on no memory; those for later rows are added where they go.
template <typename Kernel, int kStep, typename Choice, typename Row>
void DiffuseRowTowards(const Choice& choice, DitherRows::Errors& held, int width, int fileRow,
                       Row row, std::uint8_t* indices) {
  std::int16_t* ahead[kHeldRows];
  for (int r = 0; r < kHeldRows; ++r) ahead[r] = held.Row(fileRow + r);
  int inRow[kMargin + 1][kChannels] = {};
  int x = kStep == 1 ? 0 : width - 1;
  for (int i = 0; i < width; ++i, x += kStep) {
    const std::int16_t* given = ahead[0] + std::ptrdiff_t{x} * kChannels;
    int source[kChannels];
    ChannelsOf(row[x], source);
    // The wanted colour is clamped to the channel range, so every error stays within 255 levels
    // and every sum of shares within 255 times the denominator.
    int wanted[kChannels];
    for (int c = 0; c < kChannels; ++c) {
      wanted[c] = Choice::Clamped(
          SourcePlusShare<Kernel::kDenominatorBits>(source[c], given[c] + inRow[0][c]));
    }
    int chosen[kChannels];
    indices[x] = static_cast<std::uint8_t>(choice.Choose(wanted, chosen));
    int error[kChannels];
    for (int c = 0; c < kChannels; ++c) error[c] = wanted[c] - chosen[c];
    for (int k = 0; k < kMargin; ++k) {
      for (int c = 0; c < kChannels; ++c) inRow[k][c] = inRow[k + 1][c];
    }
    for (int c = 0; c < kChannels; ++c) inRow[kMargin][c] = 0;
    for (const Tap& tap : Kernel::kTaps) {
      if (tap.rowsAhead == 0) {
        for (int c = 0; c < kChannels; ++c) inRow[tap.dx - 1][c] += tap.weight * error[c];
      } else {
        std::int16_t* shares =
            ahead[tap.rowsAhead] + std::ptrdiff_t{x + kStep * tap.dx} * kChannels;
        for (int c = 0; c < kChannels; ++c) {
          shares[c] = static_cast<std::int16_t>(shares[c] + tap.weight * error[c]);
        }
      }
    }
  }
  held.Clear(fileRow);
}

template <typename Kernel, typename Choice, typename Row>
void DiffuseRow(const Choice& choice, const Pixel* table, DitherRows::Errors& held, int width,
                int fileRow, Row row, std::uint8_t* indices) {
  if (Kernel::kSerpentine && fileRow % 2 == 1) {
    DiffuseRowTowards<Kernel, -1>(choice, held, width, fileRow, row, indices);
  } else {
    DiffuseRowTowards<Kernel, 1>(choice, held, width, fileRow, row, indices);
  }
  for (int x = 0; x < width; ++x) row[x] = table[indices[x]];
}

}  // namespace

DitherRows::DitherRows(DitherMethod method, int width, int height, const Pixel* table, int count)
    : method(method), width(width), height(height), entries(std::clamp(count, 1, 256)) {
  std::copy(table, table + entries, this->table);
  FillBayerOffsets(method == DitherMethod::kBayer8 ? BayerAmplitude(table, entries) : 0,
                   bayerOffsets);
  errors.reset(new (std::nothrow) Errors(width, KindOf(table, entries)));
}

DitherRows::~DitherRows() = default;

bool DitherRows::IsReady() const { return errors != nullptr && errors->Held(); }

void DitherRows::DitherRow(Pixel* row, int y, std::uint8_t* indices) {
  DitherAnyRow(ContiguousRow{row}, y, indices);
}

void DitherRows::DitherColumnsRow(Pixel* const* columns, int y, std::uint8_t* indices) {
  DitherAnyRow(ColumnsRow{columns, y}, y, indices);
}

template <typename Row>
void DitherRows::DitherAnyRow(Row row, int y, std::uint8_t* indices) {
  if (Diffuses(method)) return DiffusedRow(row, height - 1 - y, indices);
  // kNearest has offsets of 0; the row's wanted colours go through the search in one call.
  Pixel* wanted = errors->wanted.get();
  const int* offsets = bayerOffsets + (y % 8) * 8;
  for (int x = 0; x < width; ++x) {
    const int offset = offsets[x % 8];
    const Pixel& source = row[x];
    wanted[x] = Pixel{Level(source.blue + offset), Level(source.green + offset),
                      Level(source.red + offset), 0};
  }
  NearestColourSearch::ForTable(table, entries).FindEach(wanted, width, indices);
  for (int x = 0; x < width; ++x) row[x] = table[indices[x]];
}

template <typename Row>
void DitherRows::DiffusedRow(Row row, int fileRow, std::uint8_t* indices) {
  if (method == DitherMethod::kAtkinson) {
    return DiffuseWithTable<Atkinson>(row, fileRow, indices);
  }
  DiffuseWithTable<FloydSteinberg>(row, fileRow, indices);
}

template <typename Kernel, typename Row>
void DitherRows::DiffuseWithTable(Row row, int fileRow, std::uint8_t* indices) {
  Errors& held = *errors;
  switch (held.kind) {
    case TableKind::kBlackWhite:
      return DiffuseRow<Kernel>(BlackWhiteChoice{}, table, held, width, fileRow, row, indices);
    case TableKind::kSixteenGreys:
      return DiffuseRow<Kernel>(GreyRampChoice<17>{}, table, held, width, fileRow, row, indices);
    case TableKind::kAllGreys:
      return DiffuseRow<Kernel>(GreyRampChoice<1>{}, table, held, width, fileRow, row, indices);
    default:
      break;
  }
  NearestColourSearch& search = NearestColourSearch::ForTable(table, entries);
  if (held.kind == TableKind::kStandardGrid) {
    return DiffuseRow<Kernel>(StandardGridChoice{search, table, held}, table, held, width, fileRow,
                              row, indices);
  }
  DiffuseRow<Kernel>(AnyTableChoice{search, table, held}, table, held, width, fileRow, row,
                     indices);
}

}  // namespace bwshade
