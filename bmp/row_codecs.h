// One file row to one row of Pixels and back, at every depth the codec knows.
#ifndef BWSHADE_BMP_ROW_CODECS_H
#define BWSHADE_BMP_ROW_CODECS_H

#include <cstdint>

#include "bmp/bmp_layout.h"
#include "bwshade/pixel.h"

namespace bwshade {

// The colour of every 16-bit word, as the OR of what its low and its high byte give.
struct WordColours {
  std::uint32_t low[256];
  std::uint32_t high[256];
};
// 16-bit words through masks: each channel keeps the top five bits of its field, times 8.
void BuildWordColours(std::uint16_t red, std::uint16_t green, std::uint16_t blue,
                      WordColours& colours);

// Decoders write width pixels. Indexed rows look every index up in colours (2^bits entries;
// indices beyond a smaller table must already read as white there).
void DecodeIndexedRow(int bits, const std::uint8_t* bytes, int width, const Pixel* colours,
                      Pixel* pixels);
void DecodeWords16Row(const std::uint8_t* bytes, int width, const WordColours& colours,
                      Pixel* pixels);
void DecodeBytes24Row(const std::uint8_t* bytes, int width, Pixel* pixels);
void DecodeBytes32Row(const std::uint8_t* bytes, int width, Pixel* pixels);

// Encoders write only the row's data bytes. Indexed encoders take each pixel's nearest entry
// among count entries of table and sum the indices by place weight, cut to 8 bits.
void EncodeIndexedRow(int bits, const Pixel* pixels, int width, const Pixel* table, int count,
                      std::uint8_t* bytes);
// Indices already chosen (each below 2^bits), placed as the indexed encoders place theirs.
void PackIndexRow(int bits, const std::uint8_t* indices, int width, std::uint8_t* bytes);
void EncodeWords16Row(const Pixel* pixels, int width, std::uint8_t* bytes);
// Plain 16-bit rows: 5-5-5 with the top bit clear.
void EncodeWords555Row(const Pixel* pixels, int width, std::uint8_t* bytes);
void EncodeBytes24Row(const Pixel* pixels, int width, std::uint8_t* bytes);
void EncodeBytes32Row(const Pixel* pixels, int width, std::uint8_t* bytes);
// Sets the alpha byte of each of width 32-bit pixels of an encoded row to 255.
void MakeRowOpaque(std::uint8_t* bytes, int width);

}  // namespace bwshade

#endif  // BWSHADE_BMP_ROW_CODECS_H
