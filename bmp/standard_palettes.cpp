// The standard colour tables that ChangeBitDepth installs at 1, 4 and 8 bits per pixel, and the
// four greys of 2-bit files.
#include "bmp/standard_palettes.h"

#include <cstdint>

namespace bwshade {
namespace {

// Takes red first, but Pixel is filled blue first. The casts keep only the low 8 bits, so callers
// pass 0 to 255.
Pixel Colour(int red, int green, int blue) {
  return Pixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(red), 0};
}

void FillTwoColours(Pixel* table) {
  table[0] = Colour(0, 0, 0);
  table[1] = Colour(255, 255, 255);
}

// The four greys that 2-bit displays show.
void FillFourGreys(Pixel* table) {
  for (int index = 0; index < 4; ++index) table[index] = Colour(85 * index, 85 * index, 85 * index);
}

// Bits 0, 1 and 2 of the index switch red, green and blue on, at 128 in the lower half and 255 in
// the upper: 3 gives (128, 128, 0), 11 gives (255, 255, 0).
void FillSixteenColours(Pixel* table) {
  for (int index = 0; index < 16; ++index) {
    const int level = index < 8 ? 128 : 255;
    const int bits = index % 8;
    table[index] = Colour((bits & 1) ? level : 0, (bits & 2) ? level : 0, (bits & 4) ? level : 0);
  }
  // Index 8 has no colour bit set, so the loop left a second black there; light grey replaces it.
  table[8] = Colour(192, 192, 192);
}

// The first and last ten entries replace the 8 x 8 x 4 colour cube with fixed system colours.
void FillTwoHundredFiftySixColours(Pixel* table) {
  // Red changes fastest, blue slowest: n = 100 gives 32 * 4, 32 * 4 and 64 * 1, so (128, 128, 64).
  for (int n = 0; n < 256; ++n) table[n] = Colour(32 * (n % 8), 32 * ((n / 8) % 8), 64 * (n / 64));
  static const std::uint8_t kFixed[20][4] = {
      {0, 0, 0, 0},         {1, 128, 0, 0},     {2, 0, 128, 0},       {3, 128, 128, 0},
      {4, 0, 0, 128},       {5, 128, 0, 128},   {6, 0, 128, 128},     {7, 192, 192, 192},
      {8, 192, 220, 192},   {9, 166, 202, 240}, {246, 255, 251, 240}, {247, 160, 160, 164},
      {248, 128, 128, 128}, {249, 255, 0, 0},   {250, 0, 255, 0},     {251, 255, 255, 0},
      {252, 0, 0, 255},     {253, 255, 0, 255}, {254, 0, 255, 255},   {255, 255, 255, 255},
  };
  // Each row holds index, red, green, blue. This must follow the cube loop, which would otherwise
  // overwrite the fixed colours.
  for (const auto& entry : kFixed) table[entry[0]] = Colour(entry[1], entry[2], entry[3]);
}

}  // namespace

bool FillStandardTable(int bitDepth, Pixel* table) {
  switch (bitDepth) {
    case 1:
      FillTwoColours(table);
      return true;
    case 2:
      FillFourGreys(table);
      return true;
    case 4:
      FillSixteenColours(table);
      return true;
    case 8:
      FillTwoHundredFiftySixColours(table);
      return true;
    default:
      return false;
  }
}

}  // namespace bwshade
