// Turning a picture into the colours of a small table: nearest colours, error diffusion and
// ordered dithering, in integer arithmetic, the same bytes on every target.
#ifndef BWSHADE_DITHER_H
#define BWSHADE_DITHER_H

#include "bwshade/raster_image.h"

namespace bwshade {

// A table whose entries are all grey (blue, green and red equal; alpha aside) is a grey table:
// black and white, the grey ramps, a caller's greys. On a grey table every method but kNearest
// works on each pixel's luma, (299 R + 587 G + 114 B + 500) / 1000 in whole numbers (Rec. 601
// rounded half up, as Pillow's "L" within a level), and picks the entry of the nearest grey
// (the lowest index among equals); on other tables it works on blue, green and red and picks the
// nearest entry by squared distance.
//
// kNearest is what a save does by itself: the nearest entry by squared distance of blue, green
// and red, the lowest index among equals, on every table. kNearestLuma is that on colour tables
// and the nearest grey to the luma on grey tables.
//
// Error diffusion spreads each pixel's error to its neighbours, rows from the bottom row up (the
// order a save writes them), the bottom row left to right, and, but for Atkinson, every other
// row right to left (serpentine). Errors are kept per channel in whole levels; a pixel adds the
// shares it was given, divided by the kernel's denominator and rounded half away from zero, and
// is clamped to 0..255 before its entry is chosen, so every error lies within 255 levels. The
// kernels, as weights / denominator to the pixels ahead in the row and in the next rows (x the
// pixel, dx from -2 to 2):
//   kFloydSteinberg /16: x+1 7; row 1: 3 5 1 (dx -1..1)
//   kAtkinson       /8:  x+1 1, x+2 1; row 1: 1 1 1 (dx -1..1); row 2: 1 (dx 0), 2/8 kept back
//   kJarvis         /48: x+1 7, x+2 5; row 1: 3 5 7 5 3; row 2: 1 3 5 3 1
//   kStucki         /42: x+1 8, x+2 4; row 1: 2 4 8 4 2; row 2: 1 2 4 2 1
//   kBurkes         /32: x+1 8, x+2 4; row 1: 2 4 8 4 2
//   kSierra         /32: x+1 5, x+2 3; row 1: 2 4 5 4 2; row 2: 2 3 2 (dx -1..1)
//   kSierra2        /16: x+1 4, x+2 3; row 1: 1 2 3 2 1
//   kSierraLite     /4:  x+1 2; row 1: 1 1 (dx -1, 0)
//
// Ordered dithering (kBayer8: the 8 x 8 Bayer matrix, N = 64; kBlueNoise: a 64 x 64
// void-and-cluster matrix, N = 4096; each at (x mod side, y mod side), y from the top) gives
// the pixel of threshold rank r one of two entries. On a grey table they are the greys just
// below (or at) and just above the luma v, lo and hi: hi where (2r + 1)(hi - lo) < 2N(v - lo).
// On a colour table they are the nearest entry n and, of the 8 other colours nearest n (each
// as its lowest entry; the lower index among equally near ones), the one m whose segment from n
// passes nearest the colour c (the lowest index among equals); m where
// (2r + 1) |m - n|^2 < 2N (c - n).(m - n). So a table colour always stays its entry, and a flat
// colour between two entries is made of them in the proportion of its place between them.
enum class DitherMethod {
  kNearest,
  kFloydSteinberg,
  kAtkinson,
  kBayer8,
  kNearestLuma,
  kJarvis,
  kStucki,
  kBurkes,
  kSierra,
  kSierra2,
  kSierraLite,
  kBlueNoise,
};

// The tone of the picture before its entries are chosen; the defaults change nothing.
// gamma (0.1 to 10): each channel v becomes round(255 (v / 255)^(1 / gamma)) first (halves up;
// above 1 brightens), from a table that every target computes alike.
// linear: after gamma, every channel is decoded from sRGB to light on a scale of 0 to 4095
// (rounded), where errors are diffused, nearest entries (and, on grey tables, the luma, with
// the same weights) are measured and ordered thresholds compared; the table's entries are
// decoded alike. On colour tables each colour in light is compared with every entry, which
// costs more the larger the table.
struct DitherOptions {
  DitherMethod method = DitherMethod::kNearest;
  double gamma = 1.0;
  bool linear = false;
};

// Turns an image of 1, 4 or 8 bits into colours of its own table (all four bytes of the chosen
// entry), so that a save writes the chosen indices. False, changing nothing, at 16, 24 and 32
// bits, for an image without its table, a gamma outside 0.1 to 10, and without memory for a few
// rows.
bool Dither(RasterImage& image, const DitherOptions& options);
bool Dither(RasterImage& image, DitherMethod method);

}  // namespace bwshade

#endif  // BWSHADE_DITHER_H
