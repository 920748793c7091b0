// The encoders' nearest colour search against a plain scan written here: every colour for the
// standard tables and for tables that crowd cells, sit on their edges or repeat entries, many
// colours for more tables, the vector searches of the cells against each other, a table that
// changes under the same pointer, and threads that search at the same time.
#include "bmp/nearest_colour_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bmp/nearest_colour_groups.h"
#include "bwshade/image.h"
#include "support/test_random.h"

namespace bwshade {
namespace {

Pixel Colour(int red, int green, int blue, int alpha = 0) {
  return Pixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(alpha)};
}

int SquaredDistance(const Pixel& entry, const Pixel& colour) {
  const int blue = entry.blue - colour.blue;
  const int green = entry.green - colour.green;
  const int red = entry.red - colour.red;
  return blue * blue + green * green + red * red;
}

// The first entry of smallest squared distance over blue, green and red.
int PlainNearest(const std::vector<Pixel>& table, const Pixel& colour) {
  int best = 999999;
  int nearest = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int distance = SquaredDistance(table[i], colour);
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
// each with its own search) and every green and blue level, searched a row of blues at a time.
int WrongAnswersForEveryColour(const std::vector<Pixel>& table) {
  const unsigned workers = WorkerCount();
  std::vector<int> wrong(workers, 0);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&table, &wrong, w, workers] {
      NearestColourSearch& search =
          NearestColourSearch::ForTable(table.data(), static_cast<int>(table.size()));
      std::vector<Pixel> row(256);
      std::vector<std::uint8_t> found(256);
      for (unsigned red = w; red < 256; red += workers) {
        for (int green = 0; green < 256; ++green) {
          for (int blue = 0; blue < 256; ++blue)
            row[blue] = Colour(static_cast<int>(red), green, blue);
          search.FindEach(row.data(), 256, found.data());
          for (int blue = 0; blue < 256; ++blue) {
            const int expected = PlainNearest(table, row[blue]);
            if (found[blue] != expected) ++wrong[w];
            // One colour at a time takes its own path; a sample of them suffices.
            if (blue % 7 == 0 && search.Find(row[blue]) != expected) ++wrong[w];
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

// Levels on both sides of the search's cell edges (multiples of 16, and one level above them).
Pixel OnCellEdges(int, Random& random) {
  const auto level = [&random] {
    return std::clamp(random.Below(17) * 16 + random.Below(3) - 1, 0, 255);
  };
  return Colour(level(), level(), level());
}

// Four colours, each repeated all over the table, so that equal entries far apart tie.
Pixel FewColours(int index, Random&) {
  const int colour = index * 7 % 4;
  return Colour(colour * 80, 255 - colour * 60, colour % 2 * 200);
}

// The standard 8-bit table with every seventeenth entry moved a level: no longer its grid.
Pixel NearlyStandard(int index, Random&) {
  Pixel entry = StandardTable(8)[static_cast<std::size_t>(index)];
  if (index % 17 == 0) entry.green = static_cast<std::uint8_t>(entry.green ^ 1);
  return entry;
}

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
                  }},
        TableCase{"OnCellEdges256", 256, OnCellEdges}, TableCase{"FewColours256", 256, FewColours},
        TableCase{"NearlyStandard256", 256, NearlyStandard}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(NearestColourSearchTest, EveryColourMatchesThePlainScanForARandomFullTable) {
  const std::vector<Pixel> table = MakeTable(TableCase{"Random256", 256, AnyEntry});
  EXPECT_EQ(WrongAnswersForEveryColour(table), 0);
}

// Tables whose cells hold more entries than a vector group, ties between repeated colours, entries
// on cell edges, and one entry short of the standard table's grid.
TEST(NearestColourSearchTest, EveryColourMatchesThePlainScanForStructuredTables) {
  const TableCase tables[] = {
      {"Cluster256", 256,
       [](int, Random& random) {
         return Colour(100 + random.Below(8), 50 + random.Below(8), 200 + random.Below(8));
       }},
      {"Grey256", 256, [](int index, Random&) { return Colour(index, index, index); }},
      {"OnCellEdges256", 256, OnCellEdges},
      {"FewColours256", 256, FewColours},
      {"NearlyStandard256", 256, NearlyStandard},
      {"Random16", 16, AnyEntry}};
  for (const TableCase& table : tables) {
    EXPECT_EQ(WrongAnswersForEveryColour(MakeTable(table)), 0) << table.name;
  }
}

// Groups of random entries, of extreme levels (the largest distances) and of equal colours under
// different indices, searched by every vector search this machine runs.
TEST(NearestColourGroupsTest, EverySearchOfThisMachineFindsTheLeastDistanceThenIndex) {
  Random random(11);
  const auto level = [&random](int kind) {
    return kind == 0 ? random.Below(256) : kind == 1 ? random.Below(2) * 255 : 40 + random.Below(2);
  };
  int count = 0;
  const GroupSearch* searches = GroupSearchesOfThisMachine(count);
  int wrong = 0;
  for (int round = 0; round < 3000; ++round) {
    const int kind = round % 3;
    std::vector<CandidateGroup> groups(static_cast<std::size_t>(1 + round % 4));
    std::vector<Pixel> entries;
    for (CandidateGroup& group : groups) {
      for (int k = 0; k < kGroupEntries; ++k) {
        const Pixel entry = Colour(level(kind), level(kind), level(kind));
        group.blue[k] = entry.blue;
        group.green[k] = entry.green;
        group.red[k] = entry.red;
        group.index[k] = static_cast<std::uint8_t>(random.Below(256));
        entries.push_back(entry);
      }
    }
    const Pixel colour = Colour(level(kind), level(kind), level(kind));
    int bestDistance = 999999;
    int expected = 256;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const int distance = SquaredDistance(entries[k], colour);
      const int index = groups[k / kGroupEntries].index[k % kGroupEntries];
      if (distance < bestDistance || (distance == bestDistance && index < expected)) {
        bestDistance = distance;
        expected = index;
      }
    }
    for (int s = 0; s < count; ++s) {
      if (searches[s](groups.data(), static_cast<int>(groups.size()), colour) != expected) ++wrong;
    }
  }
  EXPECT_GE(count, 1);
  EXPECT_EQ(wrong, 0);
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
