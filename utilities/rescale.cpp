// Bilinear resampling in place. The arithmetic of every pixel is fixed to the last bit; only the
// way the source is walked is free, so it goes column by column through bands of target rows,
// with each band's row positions worked out once, and the larger of the old and the new picture
// is never copied.
#include "bwshade/rescale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "bmp/size_arithmetic.h"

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

// A band of target rows whose positions are worked out once for all columns. It reaches over at
// most kBandSourceRows source rows, whose channels are turned into doubles once per source column
// and band, so that the arithmetic below reads plain arrays.
constexpr int kBandRows = 512;
constexpr int kBandSourceRows = 1024;
enum Channel { kBlue, kGreen, kRed, kChannels };

struct Band {
  int firstRow = 0;  // target row of the band's first row
  int rowCount = 0;
  int lowSourceRow = 0;  // source row of index 0 in first and second
  int sourceRowCount = 0;
  int first[kBandRows];  // the neighbour rows, counted from lowSourceRow
  int second[kBandRows];
  double fraction[kBandRows];
};

// Target rows from firstRow on, as many as kBandRows and kBandSourceRows allow (at least one).
void LayOutBand(const Job& job, int firstRow, int lastRow, Band& band) {
  band.firstRow = firstRow;
  band.lowSourceRow = SampleAt(firstRow, job.from.height, job.to.height).first;
  band.rowCount = 0;
  for (int row = firstRow; row < lastRow && band.rowCount < kBandRows; ++row) {
    const Sample down = SampleAt(row, job.from.height, job.to.height);
    if (band.rowCount > 0 && down.second - band.lowSourceRow >= kBandSourceRows) break;
    band.first[band.rowCount] = down.first - band.lowSourceRow;
    band.second[band.rowCount] = down.second - band.lowSourceRow;
    band.fraction[band.rowCount] = down.fraction;
    band.sourceRowCount = down.second - band.lowSourceRow + 1;
    ++band.rowCount;
  }
}

// One source column's channels over the band's source rows, as doubles.
struct ColumnChannels {
  int column = -1;
  double level[kChannels][kBandSourceRows];

  void Load(const RasterImage& source, int sourceColumn, const Band& band) {
    const Pixel* pixels = source.ColumnPixels(sourceColumn) + band.lowSourceRow;
    for (int y = 0; y < band.sourceRowCount; ++y) {
      level[kBlue][y] = pixels[y].blue;
      level[kGreen][y] = pixels[y].green;
      level[kRed][y] = pixels[y].red;
    }
    column = sourceColumn;
  }
};

// The two source columns a target column blends; neighbouring target columns share columns, so
// each is loaded once.
struct ColumnPair {
  ColumnChannels buffers[2];
  ColumnChannels* left = &buffers[0];
  ColumnChannels* right = &buffers[1];

  void Forget() { left->column = right->column = -1; }
  void Fetch(const RasterImage& source, const Sample& across, const Band& band) {
    if (right->column == across.first) std::swap(left, right);
    if (left->column != across.first) left->Load(source, across.first, band);
    if (right->column != across.second) right->Load(source, across.second, band);
  }
};

// Every pixel's weights and sums exactly as written, one operation after another. Red and green
// add their terms in one order, blue in its own; the last bit of a sum depends on it and
// truncation makes that bit visible.
void FillInteriorSpan(const ColumnPair& pair, double tx, const Band& band, Pixel* out) {
  const double restX = 1.0 - tx;
  const ColumnChannels& left = *pair.left;
  const ColumnChannels& right = *pair.right;
  for (int k = 0; k < band.rowCount; ++k) {
    const int f = band.first[k];
    const int s = band.second[k];
    const double ty = band.fraction[k];
    const double w11 = tx * ty;
    const double w00 = (restX - ty) + w11;
    const double w01 = ty - w11;
    const double w10 = tx - w11;
    const double red =
        ((right.level[kRed][f] * w10 + left.level[kRed][s] * w01) + right.level[kRed][s] * w11) +
        left.level[kRed][f] * w00;
    const double green = ((right.level[kGreen][f] * w10 + left.level[kGreen][s] * w01) +
                          right.level[kGreen][s] * w11) +
                         left.level[kGreen][f] * w00;
    const double blue =
        ((right.level[kBlue][s] * w11 + left.level[kBlue][f] * w00) + right.level[kBlue][f] * w10) +
        left.level[kBlue][s] * w01;
    out[k] = Pixel{Level(blue), Level(green), Level(red), 0};
  }
}

void FillLastColumnSpan(const Job& job, const Band& band) {
  const Pixel* last = job.source.ColumnPixels(job.from.width - 1) + band.lowSourceRow;
  Pixel* out = job.target.ColumnPixels(job.to.width - 1) + band.firstRow;
  for (int k = 0; k < band.rowCount; ++k) {
    out[k] = BlendPair(last[band.first[k]], last[band.second[k]], band.fraction[k]);
  }
}

// Every row but the last: the interior columns, then the last column from the source's last.
void FillUpperRows(const Job& job) {
  Band band;
  ColumnPair pair;
  const int upperRows = job.to.height - 1;
  for (int firstRow = 0; firstRow < upperRows; firstRow += band.rowCount) {
    LayOutBand(job, firstRow, upperRows, band);
    pair.Forget();
    for (int column = 0; column < job.to.width - 1; ++column) {
      const Sample across = SampleAt(column, job.from.width, job.to.width);
      pair.Fetch(job.source, across, band);
      FillInteriorSpan(pair, across.fraction, band,
                       job.target.ColumnPixels(column) + band.firstRow);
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

void Resample(const Job& job) {
  FillUpperRows(job);
  FillLastRow(job);
}

// Pixels of a size that IsStorableSize accepted, whose product therefore fits.
std::size_t PixelCount(Size size) {
  std::size_t count = 0;
  MultiplySizes(static_cast<std::size_t>(size.width), static_cast<std::size_t>(size.height), count);
  return count;
}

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
