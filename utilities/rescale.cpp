// Bilinear resampling in place. The arithmetic of every pixel is fixed to the last bit; only the
// way the source is walked is free, so it goes column by column through bands of target rows,
// with each band's row positions worked out once, and the larger of the old and the new picture
// is never copied.
#include "bwshade/rescale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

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

// n percent of side, the product formed as a 32-bit integer: false when it does not fit.
bool PercentSide(int n, int side, int& result) {
  const std::int64_t product = std::int64_t{n} * side;
  if (product < INT32_MIN || product > INT32_MAX) return false;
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

struct Weights {
  double w00;
  double w10;
  double w01;
  double w11;
};

Weights WeightsAt(double tx, double ty) {
  const double w11 = tx * ty;
  return Weights{((1.0 - tx) - ty) + w11, tx - w11, ty - w11, w11};
}

// Every byte as a double, the same values a conversion gives, looked up rather than converted:
// four neighbours of three channels make twelve conversions a pixel.
struct ByteDoubles {
  double value[256];
  constexpr ByteDoubles() : value() {
    for (int i = 0; i < 256; ++i) value[i] = i;
  }
};
constexpr ByteDoubles kByteDoubles;

double AsDouble(std::uint8_t byte) { return kByteDoubles.value[byte]; }

// Red and green add their terms in this order, blue in its own; the last bit of a sum depends on
// it and truncation makes that bit visible, so neither grouping may change.
std::uint8_t RedGreenLevel(std::uint8_t c00, std::uint8_t c10, std::uint8_t c01, std::uint8_t c11,
                           const Weights& w) {
  return Level(((AsDouble(c10) * w.w10 + AsDouble(c01) * w.w01) + AsDouble(c11) * w.w11) +
               AsDouble(c00) * w.w00);
}

std::uint8_t BlueLevel(std::uint8_t c00, std::uint8_t c10, std::uint8_t c01, std::uint8_t c11,
                       const Weights& w) {
  return Level(((AsDouble(c11) * w.w11 + AsDouble(c00) * w.w00) + AsDouble(c10) * w.w10) +
               AsDouble(c01) * w.w01);
}

Pixel BlendFour(const Pixel& p00, const Pixel& p10, const Pixel& p01, const Pixel& p11, double tx,
                double ty) {
  const Weights w = WeightsAt(tx, ty);
  return Pixel{BlueLevel(p00.blue, p10.blue, p01.blue, p11.blue, w),
               RedGreenLevel(p00.green, p10.green, p01.green, p11.green, w),
               RedGreenLevel(p00.red, p10.red, p01.red, p11.red, w), 0};
}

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

// A band of target rows wide enough to amortise each column's position over many pixels, and
// small enough to live on the stack.
constexpr int kBandRows = 512;

void FillInteriorSpan(const Job& job, int column, const Sample* rows, int firstRow, int rowCount) {
  const Sample across = SampleAt(column, job.from.width, job.to.width);
  const Pixel* left = job.source.ColumnPixels(across.first);
  const Pixel* right = job.source.ColumnPixels(across.second);
  Pixel* out = job.target.ColumnPixels(column) + firstRow;
  for (int k = 0; k < rowCount; ++k) {
    const Sample& down = rows[k];
    out[k] = BlendFour(left[down.first], right[down.first], left[down.second], right[down.second],
                       across.fraction, down.fraction);
  }
}

void FillLastColumnSpan(const Job& job, const Sample* rows, int firstRow, int rowCount) {
  const Pixel* last = job.source.ColumnPixels(job.from.width - 1);
  Pixel* out = job.target.ColumnPixels(job.to.width - 1) + firstRow;
  for (int k = 0; k < rowCount; ++k) {
    out[k] = BlendPair(last[rows[k].first], last[rows[k].second], rows[k].fraction);
  }
}

// Every row but the last: the interior columns, then the last column from the source's last.
void FillUpperRows(const Job& job) {
  Sample rows[kBandRows];
  const int upperRows = job.to.height - 1;
  for (int firstRow = 0; firstRow < upperRows; firstRow += kBandRows) {
    const int rowCount = std::min(kBandRows, upperRows - firstRow);
    for (int k = 0; k < rowCount; ++k) {
      rows[k] = SampleAt(firstRow + k, job.from.height, job.to.height);
    }
    for (int column = 0; column < job.to.width - 1; ++column) {
      FillInteriorSpan(job, column, rows, firstRow, rowCount);
    }
    FillLastColumnSpan(job, rows, firstRow, rowCount);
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

void Resample(const Job& job) {
  FillUpperRows(job);
  FillLastRow(job);
}

std::int64_t PixelCount(Size size) { return std::int64_t{size.width} * size.height; }

// Fewer new pixels than old: the result is worked out beside the image, which stays the source,
// and then moved in, so the larger picture is never copied.
bool ResampleBeside(RasterImage& image, Size from, Size to) {
  RasterImage result;
  if (!result.Resize(to.width, to.height)) return false;
  Resample(Job{image, result, from, to});
  if (!image.Resize(to.width, to.height)) return false;
  image.ChangeBitDepth(24);
  for (int x = 0; x < to.width; ++x) {
    const Pixel* column = result.ColumnPixels(x);
    std::copy(column, column + to.height, image.ColumnPixels(x));
  }
  return true;
}

// At least as many new pixels as old: the old ones are copied aside and the image refilled.
bool ResampleFromCopy(RasterImage& image, Size from, Size to) {
  RasterImage source(image);
  // A copy cut short for lack of storage would resample the wrong picture.
  if (source.Width() != from.width || source.Height() != from.height) return false;
  if (!image.Resize(to.width, to.height)) return false;
  image.ChangeBitDepth(24);
  Resample(Job{source, image, from, to});
  return true;
}

}  // namespace

bool Rescale(RasterImage& image, char mode, int n) {
  const char upperMode = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  // Copying an image reads its resolution in dots per inch, which sets an unset one to 3780.
  // Every call has that effect, also when it refuses or needs no copy.
  image.VerticalDpi();
  image.HorizontalDpi();
  const Size from{image.Width(), image.Height()};
  Size to{};
  if (!TargetSize(upperMode, n, from, to) || !IsStorableSize(to.width, to.height)) return false;
  return PixelCount(to) < PixelCount(from) ? ResampleBeside(image, from, to)
                                           : ResampleFromCopy(image, from, to);
}

}  // namespace bwshade
