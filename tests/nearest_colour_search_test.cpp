// The encoders' nearest colour search against a plain scan written here: every colour for the
// standard tables, many colours for tables that crowd, repeat or leave out entries, a table that
// changes under the same pointer, and threads that search at the same time.
#include "bmp/nearest_colour_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bwshade/image.h"
#include "support/test_random.h"

namespace bwshade {
namespace {

Pixel Colour(int red, int green, int blue, int alpha = 0) {
  return Pixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(alpha)};
}

// The first entry of smallest squared distance over blue, green and red.
int PlainNearest(const std::vector<Pixel>& table, const Pixel& colour) {
  int best = 999999;
  int nearest = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int blue = table[i].blue - colour.blue;
    const int green = table[i].green - colour.green;
    const int red = table[i].red - colour.red;
    const int distance = blue * blue + green * green + red * red;
    if (distance < best) {
      best = distance;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

std::vector<Pixel> StandardTable(int depth) {
  RasterImage image;
  image.ChangeBitDepth(depth);
  std::vector<Pixel> table;
  for (int i = 0; i < image.PaletteSize(); ++i) table.push_back(image.PaletteEntry(i));
  return table;
}

unsigned WorkerCount() { return std::max(1u, std::thread::hardware_concurrency()); }

// Colours whose search disagrees with the plain scan, over every red level (split among threads,
// each with its own search) and every green and blue level.
int WrongAnswersForEveryColour(const std::vector<Pixel>& table) {
  const unsigned workers = WorkerCount();
  std::vector<int> wrong(workers, 0);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&table, &wrong, w, workers] {
      NearestColourSearch& search =
          NearestColourSearch::ForTable(table.data(), static_cast<int>(table.size()));
      for (unsigned red = w; red < 256; red += workers) {
        for (int green = 0; green < 256; ++green) {
          for (int blue = 0; blue < 256; ++blue) {
            const Pixel colour = Colour(static_cast<int>(red), green, blue);
            if (search.Find(colour) != PlainNearest(table, colour)) ++wrong[w];
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  int total = 0;
  for (const int count : wrong) total += count;
  return total;
}

TEST(NearestColourSearchTest, EveryColourMatchesThePlainScanForTheStandardTables) {
  for (const int depth : {1, 4, 8}) {
    EXPECT_EQ(WrongAnswersForEveryColour(StandardTable(depth)), 0) << depth << " bits";
  }
}

using test::Random;

Pixel AnyColour(Random& random) {
  return Colour(random.Below(256), random.Below(256), random.Below(256));
}

// Random colours, and every entry with its neighbours one level off, where ties and cube edges
// lie.
std::vector<Pixel> ProbeColours(const std::vector<Pixel>& table) {
  Random random(2024);
  std::vector<Pixel> colours;
  for (int i = 0; i < (1 << 15); ++i) colours.push_back(AnyColour(random));
  for (const Pixel& entry : table) {
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dg = -1; dg <= 1; ++dg) {
        for (int db = -1; db <= 1; ++db) {
          colours.push_back(Colour(std::clamp(entry.red + dr, 0, 255),
                                   std::clamp(entry.green + dg, 0, 255),
                                   std::clamp(entry.blue + db, 0, 255)));
        }
      }
    }
  }
  return colours;
}

struct TableCase {
  const char* name;
  int count;
  Pixel (*entry)(int index, Random& random);
};

void PrintTo(const TableCase& table, std::ostream* out) { *out << table.name; }

std::vector<Pixel> MakeTable(const TableCase& c) {
  Random random(static_cast<std::uint32_t>(c.count) * 7919u + 1u);
  std::vector<Pixel> table;
  for (int i = 0; i < c.count; ++i) table.push_back(c.entry(i, random));
  return table;
}

Pixel AnyEntry(int, Random& random) { return AnyColour(random); }

class NearestColourTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(NearestColourTableTest, SearchAndScanMatchThePlainScan) {
  const std::vector<Pixel> table = MakeTable(GetParam());
  const int count = static_cast<int>(table.size());
  NearestColourSearch& search = NearestColourSearch::ForTable(table.data(), count);
  int wrongSearch = 0;
  int wrongScan = 0;
  for (const Pixel& colour : ProbeColours(table)) {
    const int expected = PlainNearest(table, colour);
    if (search.Find(colour) != expected) ++wrongSearch;
    if (ScanNearestEntry(table.data(), count, colour) != expected) ++wrongScan;
  }
  EXPECT_EQ(wrongSearch, 0);
  EXPECT_EQ(wrongScan, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, NearestColourTableTest,
    testing::Values(
        TableCase{"Empty", 0, AnyEntry}, TableCase{"One", 1, AnyEntry},
        TableCase{"Two", 2, AnyEntry}, TableCase{"Three", 3, AnyEntry},
        TableCase{"Sixteen", 16, AnyEntry}, TableCase{"Hundred", 100, AnyEntry},
        TableCase{"Random255", 255, AnyEntry}, TableCase{"Random256", 256, AnyEntry},
        TableCase{"Pairs256", 256,
                  [](int index, Random&) {
                    return Colour(index / 2 * 37 % 256, index / 2 * 11 % 256, index / 2 * 5 % 256);
                  }},
        TableCase{"Cluster256", 256,
                  [](int, Random& random) {
                    return Colour(100 + random.Below(8), 50 + random.Below(8),
                                  200 + random.Below(8));
                  }},
        TableCase{"TwoClusters256", 256,
                  [](int index, Random& random) {
                    const int base = index % 2 == 0 ? 20 : 230;
                    return Colour(base + random.Below(5), base + random.Below(5),
                                  base - 10 + random.Below(20));
                  }},
        TableCase{"AllEqual256", 256, [](int, Random&) { return Colour(90, 90, 90); }},
        TableCase{"Grey256", 256, [](int index, Random&) { return Colour(index, index, index); }},
        TableCase{"CubeCorners16", 16,
                  [](int index, Random&) {
                    return Colour(index & 1 ? 255 : 0, index & 2 ? 255 : 0, index & 4 ? 255 : 0);
                  }},
        TableCase{"OnCubeEdges256", 256,
                  [](int index, Random& random) {
                    return Colour(index % 32 * 8 + random.Below(2) * 7,
                                  index / 32 * 32 + random.Below(2) * 7, random.Below(32) * 8);
                  }}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(NearestColourSearchTest, EveryColourMatchesThePlainScanForARandomFullTable) {
  const std::vector<Pixel> table = MakeTable(TableCase{"Random256", 256, AnyEntry});
  EXPECT_EQ(WrongAnswersForEveryColour(table), 0);
}

TEST(NearestColourSearchTest, FollowsATableChangedInPlace) {
  std::vector<Pixel> table = StandardTable(8);
  const Pixel colour = Colour(10, 200, 30);
  const int before = NearestColourSearch::ForTable(table.data(), 256).Find(colour);
  ASSERT_NE(before, 77);
  table[77] = colour;
  EXPECT_EQ(NearestColourSearch::ForTable(table.data(), 256).Find(colour), 77);
  // The same entries, fewer of them: entry 77 is out of reach.
  EXPECT_EQ(NearestColourSearch::ForTable(table.data(), 16).Find(colour),
            PlainNearest(std::vector<Pixel>(table.begin(), table.begin() + 16), colour));
  table[77] = StandardTable(8)[77];
  EXPECT_EQ(NearestColourSearch::ForTable(table.data(), 256).Find(colour), before);
}

TEST(NearestColourSearchTest, AlphaTakesNoPart) {
  const std::vector<Pixel> table = {Colour(100, 100, 100, 255), Colour(100, 100, 100, 0),
                                    Colour(0, 0, 0, 0)};
  NearestColourSearch& search = NearestColourSearch::ForTable(table.data(), 3);
  EXPECT_EQ(search.Find(Colour(90, 100, 100, 0)), 0);
  EXPECT_EQ(search.Find(Colour(90, 100, 100, 255)), 0);
  EXPECT_EQ(search.Find(Colour(5, 5, 5, 7)), 2);
}

// Threads search the same tables at the same time, each switching between two of them: every
// answer must still be the plain scan's. Under ThreadSanitizer any shared state would be reported.
TEST(NearestColourSearchThreadTest, ThreadsSearchingTheSameTablesAgreeWithThePlainScan) {
  const std::vector<Pixel> tables[2] = {StandardTable(8),
                                        MakeTable(TableCase{"Random256", 256, AnyEntry})};
  std::vector<Pixel> colours;
  Random random(5);
  for (int i = 0; i < 20000; ++i) colours.push_back(AnyColour(random));
  std::vector<int> expected[2];
  for (int t = 0; t < 2; ++t) {
    for (const Pixel& colour : colours) expected[t].push_back(PlainNearest(tables[t], colour));
  }
  constexpr std::size_t kThreads = 8;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < kThreads; ++w) {
    threads.emplace_back([&, w] {
      for (int round = 0; round < 6; ++round) {
        const std::size_t t = (static_cast<std::size_t>(round) + w) % 2;
        NearestColourSearch& search = NearestColourSearch::ForTable(tables[t].data(), 256);
        for (std::size_t k = 0; k < colours.size(); ++k) {
          if (search.Find(colours[k]) != expected[t][k]) ++wrong[w];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t w = 0; w < kThreads; ++w) EXPECT_EQ(wrong[w], 0) << "thread " << w;
}

}  // namespace
}  // namespace bwshade
