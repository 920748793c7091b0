// Error diffusion keeps each pixel's error per channel in whole levels and spreads it in
// fractions of the kernel's denominator; a pixel takes the sum it was given divided by the
// denominator, rounded half away from zero. All of it is plain integer arithmetic on non-negative
// divisions, so every target gives the same bytes.
#include "utilities/dither_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "bmp/nearest_colour_search.h"
#include "bmp/size_arithmetic.h"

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
  static constexpr int kDenominator = 16;
  static constexpr bool kSerpentine = true;  // every other row right to left
};
struct Atkinson {
  static constexpr const Tap (&kTaps)[6] = kAtkinsonTaps;
  static constexpr int kDenominator = 8;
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

// The entries that the colours of a cube of 8 levels a side take, found out on the cube's first
// use: a 256 KiB map that stays in the caches, so that error diffusion, where every choice waits
// for the one before, seldom waits on the search's far larger answers. The nearest of a cube's
// own entries, the lowest index among equals, is the nearest of the table, since the table's
// answer for the colour is among them.
class CubeEntries {
 public:
  std::uint8_t Find(NearestColourSearch& search, const Pixel* table, const Pixel& colour) {
    Record& record = records[(colour.red >> kSideBits) << (2 * kAxisBits) |
                             (colour.green >> kSideBits) << kAxisBits | colour.blue >> kSideBits];
    if (record.count == kUnknown) record = Judge(search, colour);
    if (record.count == kTooMany) return search.Find(colour);
    Pixel colours[kMostEntries];
    for (int k = 0; k < record.count; ++k) colours[k] = table[record.entries[k]];
    return record.entries[ScanNearestEntry(colours, record.count, colour)];
  }

 private:
  static constexpr int kSideBits = 3;
  static constexpr int kSide = 1 << kSideBits;
  static constexpr int kAxisBits = 8 - kSideBits;
  static constexpr int kMostEntries = 4;
  static constexpr std::uint8_t kUnknown = 0;
  static constexpr std::uint8_t kTooMany = kMostEntries + 1;

  struct Record {
    std::uint8_t count;
    std::uint8_t entries[kMostEntries];  // in increasing order
  };

  // Every colour of the cube of colour through the search.
  static Record Judge(NearestColourSearch& search, const Pixel& colour) {
    const int low = ~(kSide - 1);
    const int red = colour.red & low;
    const int green = colour.green & low;
    const int blue = colour.blue & low;
    bool taken[256] = {};
    for (int r = red; r < red + kSide; ++r) {
      for (int g = green; g < green + kSide; ++g) {
        for (int b = blue; b < blue + kSide; ++b) {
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

  Record records[1 << (3 * kAxisBits)] = {};
};

}  // namespace

// The summed shares for each pixel and channel of the rows the kernel reaches, a ring of rows
// taken in turn, each with margins for the taps beyond the edges.
struct DitherRows::Errors {
  std::size_t rowLength = 0;
  std::unique_ptr<int[]> values;
  CubeEntries cubeEntries;

  explicit Errors(int width) {
    std::size_t total = 0;
    const auto columns = static_cast<std::size_t>(width) + 2 * kMargin;
    if (!MultiplySizes(columns, kChannels, rowLength) ||
        !MultiplySizes(rowLength, kHeldRows, total)) {
      return;
    }
    values.reset(new (std::nothrow) int[total]());
  }

  // The errors of column 0 of the fileRow-th row; the margins lie before and after.
  int* Row(int fileRow) {
    return RowAt(values.get(), rowLength, fileRow % kHeldRows) + kMargin * kChannels;
  }
  void Clear(int fileRow) {
    int* start = RowAt(values.get(), rowLength, fileRow % kHeldRows);
    std::fill(start, start + rowLength, 0);
  }
};

DitherRows::DitherRows(DitherMethod method, int width, int height, const Pixel* table, int count)
    : method(method), width(width), height(height), entries(std::clamp(count, 1, 256)) {
  std::copy(table, table + entries, this->table);
  FillBayerOffsets(method == DitherMethod::kBayer8 ? BayerAmplitude(table, entries) : 0,
                   bayerOffsets);
  if (Diffuses(method)) {
    errors.reset(new (std::nothrow) Errors(width));
  }
}

DitherRows::~DitherRows() = default;

bool DitherRows::IsReady() const {
  return !Diffuses(method) || (errors != nullptr && errors->values != nullptr);
}

void DitherRows::DitherRow(Pixel* row, int y, std::uint8_t* indices) {
  switch (method) {
    case DitherMethod::kNearest:
      return NearestRow(row, indices);
    case DitherMethod::kBayer8:
      return BayerRow(row, indices, y);
    default:
      return DiffusedRow(row, indices, height - 1 - y);
  }
}

void DitherRows::NearestRow(Pixel* row, std::uint8_t* indices) const {
  NearestColourSearch& search = NearestColourSearch::ForTable(table, entries);
  for (int x = 0; x < width; ++x) {
    indices[x] = search.Find(row[x]);
    row[x] = table[indices[x]];
  }
}

void DitherRows::BayerRow(Pixel* row, std::uint8_t* indices, int y) const {
  NearestColourSearch& search = NearestColourSearch::ForTable(table, entries);
  const int* offsets = bayerOffsets + (y % 8) * 8;
  for (int x = 0; x < width; ++x) {
    const int offset = offsets[x % 8];
    const Pixel wanted{Level(row[x].blue + offset), Level(row[x].green + offset),
                       Level(row[x].red + offset), 0};
    indices[x] = search.Find(wanted);
    row[x] = table[indices[x]];
  }
}

void DitherRows::DiffusedRow(Pixel* row, std::uint8_t* indices, int fileRow) {
  if (method == DitherMethod::kAtkinson) return DiffuseRow<Atkinson>(row, indices, fileRow);
  DiffuseRow<FloydSteinberg>(row, indices, fileRow);
}

template <typename Kernel>
void DitherRows::DiffuseRow(Pixel* row, std::uint8_t* indices, int fileRow) {
  constexpr int d = Kernel::kDenominator;
  const int step = Kernel::kSerpentine && fileRow % 2 == 1 ? -1 : 1;
  int* ahead[kHeldRows];
  for (int r = 0; r < kHeldRows; ++r) ahead[r] = errors->Row(fileRow + r);
  NearestColourSearch& search = NearestColourSearch::ForTable(table, entries);
  // Shares for the next kMargin pixels of the row itself stay in locals, so that each pixel's
  // choice does not wait for the one before to pass through memory.
  int inRow[kMargin + 1][kChannels] = {};
  for (int i = 0; i < width; ++i) {
    const int x = step == 1 ? i : width - 1 - i;
    const int* given = ahead[0] + std::ptrdiff_t{x} * kChannels;
    // The wanted colour is clamped to the channel range, so every error stays within 255 levels
    // and every sum of shares within 255 times the denominator.
    const Pixel wanted{Level(row[x].blue + RoundedQuotient(given[0] + inRow[0][0], d)),
                       Level(row[x].green + RoundedQuotient(given[1] + inRow[0][1], d)),
                       Level(row[x].red + RoundedQuotient(given[2] + inRow[0][2], d)), 0};
    indices[x] = errors->cubeEntries.Find(search, table, wanted);
    const Pixel& chosen = table[indices[x]];
    const int error[kChannels] = {wanted.blue - chosen.blue, wanted.green - chosen.green,
                                  wanted.red - chosen.red};
    for (int k = 0; k < kMargin; ++k) {
      for (int c = 0; c < kChannels; ++c) inRow[k][c] = inRow[k + 1][c];
    }
    for (const Tap& tap : Kernel::kTaps) {
      if (tap.rowsAhead == 0) {
        for (int c = 0; c < kChannels; ++c) inRow[tap.dx - 1][c] += tap.weight * error[c];
      } else {
        int* shares = ahead[tap.rowsAhead] + (std::ptrdiff_t{x} + step * tap.dx) * kChannels;
        for (int c = 0; c < kChannels; ++c) shares[c] += tap.weight * error[c];
      }
    }
    row[x] = chosen;
  }
  errors->Clear(fileRow);
}

}  // namespace bwshade
