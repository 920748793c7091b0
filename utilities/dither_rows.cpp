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

struct Kernel {
  const Tap* taps;
  int tapCount;
  int denominator;
  bool serpentine;  // every other row right to left
};

constexpr Tap kFloydSteinbergTaps[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
// Atkinson passes on only six eighths of the error, which keeps contrast in flat areas.
constexpr Tap kAtkinsonTaps[] = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};

const Kernel& KernelOf(DitherMethod method) {
  static const Kernel kFloydSteinberg{kFloydSteinbergTaps, 4, 16, true};
  static const Kernel kAtkinson{kAtkinsonTaps, 6, 8, false};
  return method == DitherMethod::kAtkinson ? kAtkinson : kFloydSteinberg;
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
int RoundedQuotient(int numerator, int denominator) {
  const int half = denominator / 2;
  return numerator >= 0 ? (numerator + half) / denominator : -((half - numerator) / denominator);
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

}  // namespace

// The summed shares for each pixel and channel of the rows the kernel reaches, a ring of rows
// taken in turn, each with margins for the taps beyond the edges.
struct DitherRows::Errors {
  std::size_t rowLength = 0;
  std::unique_ptr<int[]> values;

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
  if (method == DitherMethod::kFloydSteinberg || method == DitherMethod::kAtkinson) {
    errors = std::make_unique<Errors>(width);
  }
}

DitherRows::~DitherRows() = default;

bool DitherRows::IsReady() const { return errors == nullptr || errors->values != nullptr; }

void DitherRows::DitherRow(Pixel* row, std::uint8_t* indices) {
  const int fileRow = rowsDone++;
  switch (method) {
    case DitherMethod::kNearest:
      return NearestRow(row, indices);
    case DitherMethod::kBayer8:
      return BayerRow(row, indices, height - 1 - fileRow);
    default:
      return DiffusedRow(row, indices, fileRow);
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
  const Kernel& kernel = KernelOf(method);
  const int step = kernel.serpentine && fileRow % 2 == 1 ? -1 : 1;
  int* ahead[kHeldRows];
  for (int r = 0; r < kHeldRows; ++r) ahead[r] = errors->Row(fileRow + r);
  NearestColourSearch& search = NearestColourSearch::ForTable(table, entries);
  const int d = kernel.denominator;
  for (int i = 0; i < width; ++i) {
    const int x = step == 1 ? i : width - 1 - i;
    const int* given = ahead[0] + x * kChannels;
    // The wanted colour is clamped to the channel range, so every error stays within 255 levels
    // and every sum of shares within 255 times the denominator.
    const Pixel wanted{Level(row[x].blue + RoundedQuotient(given[0], d)),
                       Level(row[x].green + RoundedQuotient(given[1], d)),
                       Level(row[x].red + RoundedQuotient(given[2], d)), 0};
    indices[x] = search.Find(wanted);
    const Pixel& chosen = table[indices[x]];
    const int error[kChannels] = {wanted.blue - chosen.blue, wanted.green - chosen.green,
                                  wanted.red - chosen.red};
    for (int t = 0; t < kernel.tapCount; ++t) {
      const Tap& tap = kernel.taps[t];
      int* shares = ahead[tap.rowsAhead] + (x + step * tap.dx) * kChannels;
      for (int c = 0; c < kChannels; ++c) shares[c] += tap.weight * error[c];
    }
    row[x] = chosen;
  }
  errors->Clear(fileRow);
}

}  // namespace bwshade
