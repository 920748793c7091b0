// Bilinear resampling in place. The arithmetic of every pixel is fixed to the last bit; only the
// way the source is walked is free, so it goes column by column through bands of target rows,
// with each band's row positions worked out once, and computes several pixels of a column at a
// time, each lane of a vector doing one pixel's operations in their written order. The result is
// built in storage of its own, read straight from the image, and then handed over.
#include "bwshade/rescale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "bmp/cpu_features.h"
#include "bmp/size_arithmetic.h"
#if defined(BWSHADE_X86_KERNELS)
#include <immintrin.h>  // declares GCC's AVX conversion for a function of that target
#endif
#include "image/storage_access.h"
#include "utilities/resample_bands.h"

namespace bwshade {
namespace {

struct Size {
  int width;
  int height;
};

// A side from its double value: floored, raised to 1; false when no image could be that long.
bool SideFrom(double value, int& side) {
  const double whole = std::floor(value);
  if (whole > static_cast<double>(kMaxImagePixels)) return false;
  side = whole < 1.0 ? 1 : static_cast<int>(whole);
  return true;
}

// n percent of side, the product formed as a 32-bit integer: false when it does not fit. A
// product of at most 0 gives a side of 1.
bool PercentSide(int n, int side, int& result) {
  const std::size_t limit = n < 0 ? std::size_t{1} << 31 : INT32_MAX;
  const std::size_t magnitude =
      n < 0 ? std::size_t{0} - static_cast<std::size_t>(n) : static_cast<std::size_t>(n);
  std::size_t product = 0;
  if (!MultiplySizes(magnitude, static_cast<std::size_t>(side), product) || product > limit) {
    return false;
  }
  if (n <= 0) return SideFrom(0.0, result);
  return SideFrom(static_cast<double>(product) * 0.01, result);
}

// The side that keeps the aspect when the side `along` becomes n: (n / along) * other.
bool ScaledSide(int n, int along, int other, int& result) {
  return SideFrom(
      (static_cast<double>(n) / static_cast<double>(along)) * static_cast<double>(other), result);
}

bool TargetSize(char mode, int n, Size source, Size& target) {
  switch (mode) {
    case 'P':
      return PercentSide(n, source.width, target.width) &&
             PercentSide(n, source.height, target.height);
    case 'W':
      target.width = std::max(n, 1);
      return ScaledSide(n, source.width, source.height, target.height);
    case 'H':
      target.height = std::max(n, 1);
      return ScaledSide(n, source.height, source.width, target.width);
    case 'F':
      return TargetSize(source.width > source.height ? 'W' : 'H', n, source, target);
    default:
      return false;
  }
}

// Where target row or column `index` samples the source: the neighbour pair, clamped as PixelAt
// clamps, and the fraction between them, from the position (index * (S - 1)) / (T - 1).
struct Sample {
  int first;
  int second;
  double fraction;
};

Sample SampleAt(int index, int sourceSide, int targetSide) {
  const double position = (static_cast<double>(index) * static_cast<double>(sourceSide - 1)) /
                          static_cast<double>(targetSide - 1);
  const int whole = static_cast<int>(std::floor(position));
  const int last = sourceSide - 1;
  return Sample{std::min(whole, last), std::min(whole + 1, last),
                position - static_cast<double>(whole)};
}

std::uint8_t Level(double sum) { return static_cast<std::uint8_t>(static_cast<int>(sum)); }

// The edges' blend from a towards b: b * t + a * (1 - t) in every colour channel.
Pixel BlendPair(const Pixel& a, const Pixel& b, double t) {
  const double rest = 1.0 - t;
  return Pixel{Level(b.blue * t + a.blue * rest), Level(b.green * t + a.green * rest),
               Level(b.red * t + a.red * rest), 0};
}

struct Job {
  const RasterImage& source;
  RasterImage& target;
  Size from;
  Size to;
};

// Four pixels of a column at once. GCC and Clang give vectors of doubles whose operations are
// the scalar ones lane by lane (SSE2 or AVX2 on x86-64, NEON on AArch64, scalar code elsewhere);
// other compilers do one pixel at a time.
#if defined(__GNUC__)
constexpr int kLanes = 4;
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));
typedef std::int32_t LaneInts __attribute__((vector_size(kLanes * sizeof(std::int32_t))));
#define BWSHADE_INLINE inline __attribute__((always_inline))
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are stored as packed lanes");
// Exact: every byte is a double as it is; truncation toward zero as static_cast<int> does.
struct PlainConversion {
  static BWSHADE_INLINE void ToDoubles(LaneInts levels, Lanes& doubles) {
    doubles = __builtin_convertvector(levels, Lanes);
  }
};
BWSHADE_INLINE LaneInts Truncated(const Lanes& sums) {
  return __builtin_convertvector(sums, LaneInts);
}
#else
constexpr int kLanes = 1;
typedef double Lanes;
typedef std::int32_t LaneInts;
#define BWSHADE_INLINE inline
struct PlainConversion {
  static void ToDoubles(LaneInts levels, Lanes& doubles) { doubles = static_cast<Lanes>(levels); }
};
inline LaneInts Truncated(const Lanes& sums) { return static_cast<LaneInts>(sums); }
#endif

// A band of target rows whose positions are worked out once for all columns; its arrays run on
// to a whole number of lanes, the extra rows sampling source row lowSourceRow at fraction 0.
constexpr int kBandRows = 2048;
static_assert(kBandRows % kLanes == 0, "a band holds whole vectors");

struct Band {
  int firstRow = 0;  // target row of the band's first row
  int rowCount = 0;
  int lowSourceRow = 0;  // source row of index 0 in first and second
  int first[kBandRows];  // the neighbour rows, counted from lowSourceRow
  int second[kBandRows];
  double fraction[kBandRows];
};

int WholeLanes(int count) { return (count + kLanes - 1) / kLanes * kLanes; }

// Target rows firstRow to endRow - 1, as many as kBandRows allows.
void LayOutBand(const Job& job, int firstRow, int endRow, Band& band) {
  band.firstRow = firstRow;
  band.lowSourceRow = SampleAt(firstRow, job.from.height, job.to.height).first;
  band.rowCount = std::min(endRow - firstRow, kBandRows);
  for (int k = 0; k < band.rowCount; ++k) {
    const Sample down = SampleAt(firstRow + k, job.from.height, job.to.height);
    band.first[k] = down.first - band.lowSourceRow;
    band.second[k] = down.second - band.lowSourceRow;
    band.fraction[k] = down.fraction;
  }
  for (int k = band.rowCount; k < WholeLanes(band.rowCount); ++k) {
    band.first[k] = band.second[k] = 0;
    band.fraction[k] = 0.0;
  }
}

// A pixel as the lanes read it, blue in the low byte, then green and red, alpha cleared: the
// pixel's own bytes on the little-endian targets.
std::int32_t Packed(const Pixel& pixel) {
  std::int32_t levels;
  std::memcpy(&levels, &pixel, sizeof levels);
  return levels & 0xffffff;
}

// One source column's pixels at the band's upper and lower neighbour rows, row by target row, so
// that the lanes read them in order.
struct ColumnNeighbours {
  int column = -1;
  alignas(32) std::int32_t upper[kBandRows];
  alignas(32) std::int32_t lower[kBandRows];

  void Load(const RasterImage& source, int sourceColumn, const Band& band) {
    const Pixel* pixels = source.ColumnPixels(sourceColumn) + band.lowSourceRow;
    for (int k = 0; k < WholeLanes(band.rowCount); ++k) {
      upper[k] = Packed(pixels[band.first[k]]);
      lower[k] = Packed(pixels[band.second[k]]);
    }
    column = sourceColumn;
  }
};

// The two source columns a target column blends; neighbouring target columns share columns, so
// each is loaded once.
struct ColumnPair {
  ColumnNeighbours buffers[2];
  ColumnNeighbours* left = &buffers[0];
  ColumnNeighbours* right = &buffers[1];

  void Forget() { left->column = right->column = -1; }
  void Fetch(const RasterImage& source, const Sample& across, const Band& band) {
    if (right->column == across.first) std::swap(left, right);
    if (left->column != across.first) left->Load(source, across.first, band);
    if (right->column != across.second) right->Load(source, across.second, band);
  }
};

template <typename T>
BWSHADE_INLINE void LoadLanes(const void* from, T& lanes) {
  std::memcpy(&lanes, from, sizeof lanes);
}

// The channels of kLanes packed pixels as doubles.
template <typename Conversion>
struct ChannelLanes {
  Lanes blue, green, red;

  BWSHADE_INLINE explicit ChannelLanes(const std::int32_t* packed) {
    LaneInts levels;
    LoadLanes(packed, levels);
    Conversion::ToDoubles(levels & 0xff, blue);
    Conversion::ToDoubles((levels >> 8) & 0xff, green);
    Conversion::ToDoubles((levels >> 16) & 0xff, red);
  }
};

// The neighbours of kLanes pixels of a target column, as doubles: P00 and P10 from the upper row
// of the left and right source column, P01 and P11 from the lower.
template <typename Conversion>
struct Neighbours {
  ChannelLanes<Conversion> p00, p10, p01, p11;

  BWSHADE_INLINE Neighbours(const ColumnPair& pair, int k)
      : p00(pair.left->upper + k),
        p10(pair.right->upper + k),
        p01(pair.left->lower + k),
        p11(pair.right->lower + k) {}
};

// kLanes pixels' weights and sums exactly as written, one operation after another. Red and
// green add their terms in one order, blue in its own; the last bit of a sum depends on it and
// truncation makes that bit visible.
template <typename Conversion>
BWSHADE_INLINE LaneInts BlendLanes(const Neighbours<Conversion>& p, double tx, const Lanes& ty) {
  const double restX = 1.0 - tx;
  const Lanes w11 = tx * ty;
  const Lanes w00 = (restX - ty) + w11;
  const Lanes w01 = ty - w11;
  const Lanes w10 = tx - w11;
  const Lanes red = ((p.p10.red * w10 + p.p01.red * w01) + p.p11.red * w11) + p.p00.red * w00;
  const Lanes green =
      ((p.p10.green * w10 + p.p01.green * w01) + p.p11.green * w11) + p.p00.green * w00;
  const Lanes blue = ((p.p11.blue * w11 + p.p00.blue * w00) + p.p10.blue * w10) + p.p01.blue * w01;
  return Truncated(blue) | Truncated(green) << 8 | Truncated(red) << 16;
}

// Up to two target columns between the same two source columns: a doubling gives pairs of them,
// which then convert their neighbours once.
constexpr int kMostSharingColumns = 2;

struct TargetColumns {
  int count = 0;
  double tx[kMostSharingColumns];
  Pixel* out[kMostSharingColumns];
};

// Rows k to k + kLanes - 1 of every target column, of which count rows are stored (packed levels
// are the bytes of a pixel with alpha 0 on the little-endian targets).
template <typename Conversion, int kColumns>
BWSHADE_INLINE void FillLanes(const ColumnPair& pair, const TargetColumns& targets,
                              const double* fraction, int k, int count) {
  const Neighbours<Conversion> neighbours(pair, k);
  Lanes ty;
  LoadLanes(fraction + k, ty);
  for (int c = 0; c < kColumns; ++c) {
    const LaneInts packed = BlendLanes(neighbours, targets.tx[c], ty);
    std::memcpy(targets.out[c] + k, &packed, static_cast<std::size_t>(count) * sizeof(Pixel));
  }
}

template <typename Conversion, int kColumns>
BWSHADE_INLINE void FillSpansOf(const ColumnPair& pair, const TargetColumns& targets,
                                const Band& band) {
  const int wholeLanes = band.rowCount / kLanes * kLanes;
  for (int k = 0; k < wholeLanes; k += kLanes) {
    FillLanes<Conversion, kColumns>(pair, targets, band.fraction, k, kLanes);
  }
  if (wholeLanes < band.rowCount) {
    FillLanes<Conversion, kColumns>(pair, targets, band.fraction, wholeLanes,
                                    band.rowCount - wholeLanes);
  }
}

template <typename Conversion>
BWSHADE_INLINE void FillInteriorSpansWith(const ColumnPair& pair, const TargetColumns& targets,
                                          const Band& band) {
  if (targets.count == 2) {
    FillSpansOf<Conversion, 2>(pair, targets, band);
  } else {
    FillSpansOf<Conversion, 1>(pair, targets, band);
  }
}

typedef void (*SpanFiller)(const ColumnPair&, const TargetColumns&, const Band&);

void FillInteriorSpans(const ColumnPair& pair, const TargetColumns& targets, const Band& band) {
  FillInteriorSpansWith<PlainConversion>(pair, targets, band);
}

// The same instructions' AVX2 forms where the processor has them: the same operations on twice
// as many lanes per instruction, and still no fused multiply-add.
#if defined(BWSHADE_X86_KERNELS)
#if defined(__clang__)
using WideConversion = PlainConversion;
#else
// GCC 12 converts four integers in two halves even where AVX does it in one instruction.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // inlined into the AVX2 function alone
struct WideConversion {
  static BWSHADE_INLINE void ToDoubles(LaneInts levels, Lanes& doubles) {
    doubles = __builtin_ia32_cvtdq2pd256(levels);
  }
};
#pragma GCC diagnostic pop
#endif

__attribute__((target("avx2"))) void FillInteriorSpansAvx2(const ColumnPair& pair,
                                                           const TargetColumns& targets,
                                                           const Band& band) {
  FillInteriorSpansWith<WideConversion>(pair, targets, band);
}

#endif

const KernelForm<SpanFiller> kSpanFillers[] = {
    {VectorLevel::kBaseline, FillInteriorSpans},
#if defined(BWSHADE_X86_KERNELS)
    {VectorLevel::kAvx2, FillInteriorSpansAvx2},
#endif
};

void FillLastColumnSpan(const Job& job, const Band& band) {
  const Pixel* last = job.source.ColumnPixels(job.from.width - 1) + band.lowSourceRow;
  Pixel* out = job.target.ColumnPixels(job.to.width - 1) + band.firstRow;
  for (int k = 0; k < band.rowCount; ++k) {
    out[k] = BlendPair(last[band.first[k]], last[band.second[k]], band.fraction[k]);
  }
}

// Interior target column `column`, and the next one when it blends the same source columns.
void GatherTargetColumns(const Job& job, int column, const Sample& across, const Band& band,
                         TargetColumns& targets) {
  targets.count = 0;
  for (int c = column; c < job.to.width - 1 && targets.count < kMostSharingColumns; ++c) {
    const Sample next = c == column ? across : SampleAt(c, job.from.width, job.to.width);
    if (next.first != across.first || next.second != across.second) break;
    targets.tx[targets.count] = next.fraction;
    targets.out[targets.count] = job.target.ColumnPixels(c) + band.firstRow;
    ++targets.count;
  }
}

// Target rows firstRow to endRow - 1, all above the last: the interior columns, then the last
// column from the source's last.
void FillUpperRows(const Job& job, int firstRow, int endRow) {
  static const auto spanFillers = FormsByLevel(kSpanFillers);
  const SpanFiller fillInteriorSpans = FormNow(spanFillers);
  Band band;
  ColumnPair pair;
  TargetColumns targets;
  for (int row = firstRow; row < endRow; row += band.rowCount) {
    LayOutBand(job, row, endRow, band);
    pair.Forget();
    for (int column = 0; column < job.to.width - 1; column += targets.count) {
      const Sample across = SampleAt(column, job.from.width, job.to.width);
      pair.Fetch(job.source, across, band);
      GatherTargetColumns(job, column, across, band, targets);
      fillInteriorSpans(pair, targets, band);
    }
    FillLastColumnSpan(job, band);
  }
}

// The last row from the source's last, then the corner, which alone keeps its alpha.
void FillLastRow(const Job& job) {
  const int sourceRow = job.from.height - 1;
  const int targetRow = job.to.height - 1;
  for (int column = 0; column < job.to.width - 1; ++column) {
    const Sample across = SampleAt(column, job.from.width, job.to.width);
    job.target.ColumnPixels(column)[targetRow] =
        BlendPair(job.source.ColumnPixels(across.first)[sourceRow],
                  job.source.ColumnPixels(across.second)[sourceRow], across.fraction);
  }
  job.target.PixelAt(job.to.width - 1, targetRow) =
      job.source.PixelAt(job.from.width - 1, sourceRow);
}

// Every target pixel is written exactly once, so the target needs no paint beforehand.
void Resample(const Job& job, int threads) {
  RunInBands(job.to.height - 1, threads,
             [&job](int firstRow, int endRow) { FillUpperRows(job, firstRow, endRow); });
  FillLastRow(job);
}

}  // namespace

bool Rescale(RasterImage& image, char mode, int n) { return Rescale(image, mode, n, 1); }

bool Rescale(RasterImage& image, char mode, int n, int threads) {
  const char upperMode = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  // Copying an image reads its resolution in dots per inch, which sets an unset one to 3780.
  // Every call has that effect, also when it refuses; no copy is made, so it is done here.
  image.VerticalDpi();
  image.HorizontalDpi();
  const Size from{image.Width(), image.Height()};
  Size to{};
  if (!TargetSize(upperMode, n, from, to)) return false;
  RasterImage result;
  if (!ImageStorageAccess::ReallocateUnpainted(result, to.width, to.height)) return false;
  Resample(Job{image, result, from, to}, threads);
  ImageStorageAccess::ExchangePixels(image, result);
  image.ChangeBitDepth(24);
  return true;
}

}  // namespace bwshade
