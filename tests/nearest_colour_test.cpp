// The nearest colour-table entry: ties, alpha, depths without a table, and the encoders' answers
// against a plain scan over many tables and colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bwshade/image.h"
#include "support/test_random.h"

namespace bwshade {
namespace {

// Takes the channels as red, green, blue but fills Pixel in its own order of blue, green, red,
// alpha. Each value is narrowed to one byte, so callers keep to 0..255; 256 would become 0.
Pixel Colour(int red, int green, int blue, int alpha = 0) {
  return Pixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(alpha)};
}

TEST(NearestPaletteIndexTest, LowestIndexWinsAmongEqualDistances) {
  RasterImage image;
  ASSERT_TRUE(image.ChangeBitDepth(4));
  // Every entry is overwritten first, so no colour of the standard table is left to come nearer
  // than the two duplicates set next.
  for (int i = 0; i < 16; ++i) image.SetPaletteEntry(i, Colour(200, 200, 200));
  image.SetPaletteEntry(3, Colour(10, 20, 30));
  image.SetPaletteEntry(7, Colour(10, 20, 30));
  EXPECT_EQ(image.NearestPaletteIndex(Colour(10, 20, 30)), 3);
  // A tie at a distance other than zero: entries 3 and 7 are both 2 * 2 = 4 away, and the lower
  // index still wins.
  EXPECT_EQ(image.NearestPaletteIndex(Colour(12, 20, 30)), 3);
  // Entries 0..2 are all at the same distance from white; the first of them wins.
  EXPECT_EQ(image.NearestPaletteIndex(Colour(255, 255, 255)), 0);

  ASSERT_TRUE(image.ChangeBitDepth(1));
  image.SetPaletteEntry(0, Colour(0, 0, 0));
  image.SetPaletteEntry(1, Colour(0, 0, 2));
  // Blue 1 lies at squared distance 1 from both entries, so the tie goes to entry 0. The exact
  // match on the next line shows that entry 1 can be reached at all.
  EXPECT_EQ(image.NearestPaletteIndex(Colour(0, 0, 1)), 0);
  EXPECT_EQ(image.NearestPaletteIndex(Colour(0, 0, 2)), 1);
}

TEST(NearestPaletteIndexTest, AlphaTakesNoPart) {
  RasterImage image;
  ASSERT_TRUE(image.ChangeBitDepth(1));
  image.SetPaletteEntry(0, Colour(100, 100, 100, 255));
  image.SetPaletteEntry(1, Colour(100, 100, 100, 0));
  // If alpha counted, entry 1 would win here with 10 * 10 = 100 against 100 + 255 * 255 for entry
  // 0. Since it does not, the two entries tie and the lower one is returned.
  EXPECT_EQ(image.NearestPaletteIndex(Colour(90, 100, 100, 0)), 0);
  EXPECT_EQ(image.NearestPaletteIndex(Colour(90, 100, 100, 255)), 0);
}

TEST(NearestPaletteIndexTest, DepthsWithoutTableGiveZero) {
  for (const int depth : {16, 24, 32}) {
    RasterImage image;
    ASSERT_TRUE(image.ChangeBitDepth(depth));
    // Zero is the answer for want of a table here, not the index of a black entry: black and white
    // both get it.
    EXPECT_EQ(image.NearestPaletteIndex(Colour(0, 0, 0)), 0) << depth;
    EXPECT_EQ(image.NearestPaletteIndex(Colour(255, 255, 255)), 0) << depth;
  }
}

// The plain scan over every entry: the first one of smallest squared distance.
int ReferenceNearest(const RasterImage& image, const Pixel& colour) {
  // Above the largest possible squared distance, 3 * 255 * 255 = 195075, so the first entry is
  // always taken. With an empty table the loop never runs and the answer is 0.
  int best = 999999;
  int nearest = 0;
  for (int i = 0; i < image.PaletteSize(); ++i) {
    const Pixel entry = image.PaletteEntry(i);
    const int distance = (entry.blue - colour.blue) * (entry.blue - colour.blue) +
                         (entry.green - colour.green) * (entry.green - colour.green) +
                         (entry.red - colour.red) * (entry.red - colour.red);
    // The strict comparison keeps the earliest of several equal entries; with <= the last
    // duplicate would win and the tie rule would be lost.
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

using test::Random;

// Colours on both sides of every 32-level boundary of each channel, and random ones.
std::vector<Pixel> ProbeColours() {
  // These 21 levels give 21 * 21 * 21 = 9261 combinations; with the 4000 random colours the probe
  // list holds 13261.
  const int levels[] = {0,   1,   15,  16,  31,  32,  33,  63,  64,  95, 96,
                        127, 128, 160, 191, 192, 223, 224, 240, 254, 255};
  std::vector<Pixel> colours;
  for (const int red : levels) {
    for (const int green : levels) {
      for (const int blue : levels) colours.push_back(Colour(red, green, blue));
    }
  }
  Random random(99);
  for (int i = 0; i < 4000; ++i) {
    // The three draws may be evaluated in any order, so which one becomes red is up to the
    // compiler. No expected value depends on it.
    colours.push_back(Colour(random.Below(256), random.Below(256), random.Below(256)));
  }
  return colours;
}

struct TableCase {
  const char* name;
  int depth;
  // Called once per index in rising order with one shared generator; a table may ignore either
  // argument.
  std::function<Pixel(int index, Random& random)> entry;  // empty: the standard table
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TableCase& table, std::ostream* out) { *out << table.name; }

class EncoderAnswerTest : public testing::TestWithParam<TableCase> {};

// Reads the index of pixel x back from an encoded row of the given depth.
int IndexInRow(const std::vector<std::uint8_t>& row, int depth, int x) {
  const int perByte = 8 / depth;
  // The leftmost pixel sits in the highest bits of its byte. At depth 1, x = 10 is in byte 1 at
  // shift 8 - 1 - 2 = 5; at depth 4, even x has shift 4 and odd x shift 0.
  const int shift = (perByte - 1 - x % perByte) * depth;
  return (row[static_cast<std::size_t>(x / perByte)] >> shift) & ((1 << depth) - 1);
}

TEST_P(EncoderAnswerTest, EncoderAndNearestPaletteIndexAgreeWithThePlainScan) {
  const std::vector<Pixel> colours = ProbeColours();
  RasterImage image;
  ASSERT_TRUE(image.Resize(static_cast<int>(colours.size()), 1));
  ASSERT_TRUE(image.ChangeBitDepth(GetParam().depth));
  Random random(7);
  // An empty std::function tests false, which leaves the table that ChangeBitDepth set up.
  if (GetParam().entry) {
    for (int i = 0; i < image.PaletteSize(); ++i)
      image.SetPaletteEntry(i, GetParam().entry(i, random));
  }
  for (int x = 0; x < image.Width(); ++x)
    image.PixelAt(x, 0) = colours[static_cast<std::size_t>(x)];
  // One byte per pixel is exactly a row at depth 8 and more than enough for the packed depths 4
  // and 1.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.Width()));
  const auto length = static_cast<int>(row.size());
  const bool encoded = GetParam().depth == 8   ? image.EncodeRow8(row.data(), length, 0)
                       : GetParam().depth == 4 ? image.EncodeRow4(row.data(), length, 0)
                                               : image.EncodeRow1(row.data(), length, 0);
  ASSERT_TRUE(encoded);
  // Mismatches are counted rather than expected one by one, so a broken search gives one failure
  // and not thousands. A pixel can add two, one for the encoder and one for NearestPaletteIndex.
  int wrong = 0;
  for (int x = 0; x < image.Width(); ++x) {
    const Pixel& colour = colours[static_cast<std::size_t>(x)];
    const int expected = ReferenceNearest(image, colour);
    if (IndexInRow(row, GetParam().depth, x) != expected) ++wrong;
    if (image.NearestPaletteIndex(colour) != expected) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// CoarseDuplicates8 has only 4 * 4 = 16 different colours, each held by 16 entries: index 5 gives
// 0, 85, 0 just as index 1 does. Together with AllEqual8 it makes the lowest-index rule decide
// nearly every answer.
INSTANTIATE_TEST_SUITE_P(
    Tables, EncoderAnswerTest,
    testing::Values(
        TableCase{"Standard8", 8, {}}, TableCase{"Standard4", 4, {}}, TableCase{"Standard1", 1, {}},
        TableCase{"Random8", 8,
                  [](int, Random& random) {
                    return Colour(random.Below(256), random.Below(256), random.Below(256));
                  }},
        TableCase{"Clustered8", 8,
                  [](int, Random& random) {
                    // All entries fall in a cube 8 levels wide, so many distances are close or
                    // equal and a search that skips entries too early shows up.
                    return Colour(100 + random.Below(8), 50 + random.Below(8),
                                  200 + random.Below(8));
                  }},
        TableCase{"CoarseDuplicates8", 8,
                  [](int index, Random&) { return Colour(index / 64 * 85, index % 4 * 85, 0); }},
        TableCase{"AllEqual8", 8, [](int, Random&) { return Colour(90, 90, 90); }},
        TableCase{"Grey8", 8, [](int index, Random&) { return Colour(index, index, index); }},
        TableCase{"Random4", 4,
                  [](int, Random& random) {
                    return Colour(random.Below(256), random.Below(256), random.Below(256));
                  }}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(NearestPaletteIndexTest, EncoderFollowsAChangedColourTable) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(2, 1));
  ASSERT_TRUE(image.ChangeBitDepth(8));
  image.PixelAt(0, 0) = Colour(10, 200, 30);
  image.PixelAt(1, 0) = Colour(10, 200, 30);
  std::uint8_t row[2] = {};
  ASSERT_TRUE(image.EncodeRow8(row, 2, 0));
  // Makes sure the standard table does not already answer 77; otherwise the check after the table
  // change would prove nothing.
  EXPECT_NE(row[0], 77);
  image.SetPaletteEntry(77, Colour(10, 200, 30));
  // Encoding the same pixels again with only one entry changed catches an encoder that still
  // answers from the table of its first call.
  ASSERT_TRUE(image.EncodeRow8(row, 2, 0));
  EXPECT_EQ(row[0], 77);
  EXPECT_EQ(row[1], 77);
  ASSERT_TRUE(image.ChangeBitDepth(1));
  ASSERT_TRUE(image.EncodeRow1(row, 1, 0));
  // Squared distances are 100 + 40000 + 900 = 41000 to black and 113675 to white. The byte held 77
  // before the call, so the zero was written by it, unused low bits included.
  EXPECT_EQ(row[0], 0);  // black is nearer than white
}

}  // namespace
}  // namespace bwshade
