// The RLE8 and RLE4 encoder: the codes of small rows byte for byte where a slip would show
// (runs of 1, runs across the 255-pixel limit, absolute runs of odd length and their pad, RLE4
// absolute runs kept even), and rows of every width that come back exactly through the codec's
// RLE reader in no more bytes than the bound, with no RLE4 absolute run of odd length.
#include "bmp/rle_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "bmp/byte_stream.h"
#include "bmp/rle_rows.h"

namespace bwshade {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Codes(RowCoding coding, const Bytes& indices) {
  Bytes codes(MaxRleRowBytes(static_cast<int>(indices.size())));
  codes.resize(
      EncodeRleRow(coding, indices.data(), static_cast<int>(indices.size()), codes.data()));
  return codes;
}

Bytes Repeated(int count, std::uint8_t value) {
  return Bytes(static_cast<std::size_t>(count), value);
}

// Appended byte by byte: GCC 12's -Warray-bounds misjudges a range insert into a short vector.
Bytes Joined(Bytes first, const Bytes& second) {
  std::copy(second.begin(), second.end(), std::back_inserter(first));
  return first;
}

struct CodesCase {
  const char* name;
  RowCoding coding;
  Bytes indices;
  Bytes codes;
};

TEST(RleEncoderTest, CodesOfSmallRows) {
  const std::vector<CodesCase> cases = {
      {"one pixel", RowCoding::kRle8, {5}, {1, 5, 0, 0}},
      {"two different pixels are two runs of 1", RowCoding::kRle8, {5, 6}, {1, 5, 1, 6, 0, 0}},
      {"odd absolute run padded", RowCoding::kRle8, {1, 2, 3}, {0, 3, 1, 2, 3, 0, 0, 0}},
      {"even absolute run", RowCoding::kRle8, {1, 2, 3, 4}, {0, 4, 1, 2, 3, 4, 0, 0}},
      {"run of 255", RowCoding::kRle8, Repeated(255, 7), {255, 7, 0, 0}},
      {"run of 256", RowCoding::kRle8, Repeated(256, 7), {255, 7, 1, 7, 0, 0}},
      {"short run stays inside an absolute run",
       RowCoding::kRle8,
       {1, 2, 2, 2, 3},
       {0, 5, 1, 2, 2, 2, 3, 0, 0, 0}},
      {"run of 6 breaks an absolute run",
       RowCoding::kRle8,
       Joined({1, 2, 3}, Repeated(6, 9)),
       {0, 3, 1, 2, 3, 0, 6, 9, 0, 0}},
      {"run first, then one pixel", RowCoding::kRle8, {4, 4, 8}, {2, 4, 1, 8, 0, 0}},
      {"RLE4 one pixel", RowCoding::kRle4, {3}, {1, 0x30, 0, 0}},
      {"RLE4 two pixels are one run", RowCoding::kRle4, {3, 4}, {2, 0x34, 0, 0}},
      {"RLE4 alternating run", RowCoding::kRle4, {1, 2, 1, 2, 1}, {5, 0x12, 0, 0}},
      // RLE4 absolute runs are of even length, which Pillow 9 reads right.
      {"RLE4 three pixels are two runs", RowCoding::kRle4, {1, 2, 3}, {2, 0x12, 1, 0x30, 0, 0}},
      {"RLE4 row ends in an absolute run of 4 and a run of 1",
       RowCoding::kRle4,
       {1, 2, 3, 4, 5},
       {0, 4, 0x12, 0x34, 1, 0x50, 0, 0}},
      {"RLE4 absolute run of 6 padded, then a run of 1",
       RowCoding::kRle4,
       {1, 2, 3, 4, 5, 6, 7},
       {0, 6, 0x12, 0x34, 0x56, 0, 1, 0x70, 0, 0}},
      {"RLE4 absolute run takes the first pixel of the alternating run that ends it",
       RowCoding::kRle4,
       Joined({1, 2, 3}, {5, 6, 5, 6, 5, 6, 5, 6, 5, 6, 5, 6}),
       {0, 4, 0x12, 0x35, 11, 0x65, 0, 0}},
      {"RLE4 run of 256 in even pieces",
       RowCoding::kRle4,
       Repeated(256, 6),
       {254, 0x66, 2, 0x66, 0, 0}},
  };
  for (const CodesCase& c : cases) EXPECT_EQ(Codes(c.coding, c.indices), c.codes) << c.name;
}

// The indices RleRows gives back for one coded row.
Bytes Decoded(RowCoding coding, Bytes codes, int width) {
  codes.insert(codes.end(), {0, kRleEndOfBitmap});
  MemorySource source(codes.data(), codes.size());
  RleRows rows(source, coding, width, 1);
  Bytes indices(static_cast<std::size_t>(width));
  EXPECT_TRUE(rows.NextRow(indices.data()));
  return indices;
}

// Whether every absolute run in one RLE4 coded row is of even length.
bool Rle4AbsoluteRunsEven(const Bytes& codes) {
  for (std::size_t at = 0; at + 1 < codes.size();) {
    const std::size_t count = codes[at];
    const std::size_t second = codes[at + 1];
    at += 2;
    if (count != 0 || second < 3) continue;
    if (second % 2 == 1) return false;
    const std::size_t data = second / 2;
    at += data + data % 2;
  }
  return true;
}

// Uncompressed data bytes of a row, plus 2 per 252 pixels and 6.
std::size_t Bound(RowCoding coding, int width) {
  const auto pixels = static_cast<std::size_t>(width);
  const std::size_t plain = coding == RowCoding::kRle4 ? (pixels + 1) / 2 : pixels;
  return plain + 2 * (pixels / 252) + 6;
}

// Rows of several kinds: all different, two values, short runs of random lengths, and the
// pattern that costs more than the plain bytes where every run of 3 ends an absolute run.
Bytes Row(int kind, int width, std::uint8_t limit, std::mt19937& random) {
  Bytes row;
  for (int x = 0; x < width; ++x) {
    switch (kind) {
      case 0:
        row.push_back(static_cast<std::uint8_t>(x % limit));
        break;
      case 1:
        row.push_back(static_cast<std::uint8_t>(random() % 2));
        break;
      case 2:
        row.push_back(static_cast<std::uint8_t>(random() % limit));
        break;
      default:
        row.push_back(static_cast<std::uint8_t>(x % 5 < 3 ? 9 : x % limit));
    }
  }
  return row;
}

TEST(RleEncoderTest, RowsOfEveryWidthComeBackExactlyWithinTheBound) {
  std::mt19937 random(17);
  for (RowCoding coding : {RowCoding::kRle8, RowCoding::kRle4}) {
    const std::uint8_t limit = coding == RowCoding::kRle4 ? 16 : 255;
    for (int width : {1,  2,  3,   4,   5,   6,   7,   8,   9,   11,   12,  13,
                      17, 31, 252, 253, 254, 255, 256, 257, 509, 1000, 4099}) {
      for (int kind = 0; kind < 4; ++kind) {
        const Bytes row = Row(kind, width, limit, random);
        const Bytes codes = Codes(coding, row);
        EXPECT_LE(codes.size(), Bound(coding, width)) << width << " kind " << kind;
        EXPECT_EQ(Decoded(coding, codes, width), row) << width << " kind " << kind;
        if (coding == RowCoding::kRle4) {
          EXPECT_TRUE(Rle4AbsoluteRunsEven(codes)) << width << " kind " << kind;
        }
      }
    }
  }
}

}  // namespace
}  // namespace bwshade
