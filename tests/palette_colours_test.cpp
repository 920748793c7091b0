// bmp2bw's palette lists and files, and the table they set in one call.
#include "tools/palette_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bwshade/image.h"
#include "support/image_fixtures.h"
#include "support/test_files.h"

namespace bmp2bw {
namespace {

using bwshade::Pixel;

// Checks that one seven-colour table comes out of each text spelling, that refused text gives an
// exact complaint, and that RasterImage takes a whole table or keeps the one it has. kPanel is the
// shared expected value: parsed colours are compared with it byte by byte, and SetPalette is then
// given it as input. A Pixel lists blue, green, red, alpha, so {0, 128, 255, 0} is the orange that
// the texts spell ff8000 or 255 128 0. Its order matters too, since the last entry is the one
// repeated in a larger table.
const std::vector<Pixel> kPanel = {{0, 0, 0, 0},    {255, 255, 255, 0}, {0, 255, 0, 0},
                                   {255, 0, 0, 0},  {0, 0, 255, 0},     {0, 255, 255, 0},
                                   {0, 128, 255, 0}};

// Alpha is flattened with the rest, so a parser that left it other than 0 would fail the
// comparison, as would one that swapped red and blue.
std::vector<std::uint8_t> Bytes(const std::vector<Pixel>& colours) {
  std::vector<std::uint8_t> bytes;
  for (const Pixel& p : colours) bytes.insert(bytes.end(), {p.blue, p.green, p.red, p.alpha});
  return bytes;
}

bwshade::test::Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

// The list, a file of hex lines with names and comments, and a GIMP palette: the same table.
TEST(PaletteColoursTest, ThreeSpellingsGiveTheSameColours) {
  const bwshade::test::ScratchDirectory scratch;
  // Mixes both line endings, both letter cases, colours with and without #, and a space or tab
  // before the name. A # followed by other text is a comment, and blank lines give no colour.
  const std::string hexFile =
      scratch.Write("panel.txt", Text("# a seven-colour panel\r\n#000000 black\r\nFFFFFF\twhite\r\n"
                                      "\r\n#00ff00\n0000ff blue\n   \n#ff0000\n#FFFF00 yellow\n"
                                      "ff8000 orange\n"));
  const std::string gimpFile = scratch.Write(
      "panel.gpl", Text("GIMP Palette\nName: Panel\nColumns: 7\n#\n  0   0   0\tblack\n"
                        "255 255 255 white\n0 255 0\n0 0 255\n255 0 0 red\n255 255 0\n"
                        "255 128 0 orange\n"));
  for (const std::string& given :
       {std::string("000000,ffffff,00ff00,0000ff,ff0000,ffff00,ff8000"), hexFile, gimpFile}) {
    std::vector<Pixel> colours;
    std::string complaint;
    ASSERT_TRUE(ReadPaletteColours(given, colours, complaint)) << given << ": " << complaint;
    EXPECT_EQ(Bytes(colours), Bytes(kPanel)) << given;
  }
}

// Only the form decides: "abc," is a list though its items are no colours, so the parser can
// complain of them. A leading ./ still lets a file with a comma in its name be given.
TEST(PaletteColoursTest, ListsAreToldFromPaths) {
  EXPECT_TRUE(IsPaletteList("000000,ffffff"));
  EXPECT_TRUE(IsPaletteList("abc,"));
  EXPECT_FALSE(IsPaletteList("000000"));
  EXPECT_FALSE(IsPaletteList("panel.txt"));
  EXPECT_FALSE(IsPaletteList("./000000,ffffff"));
}

TEST(PaletteColoursTest, BadListsAndFilesAreRefusedNamingTheFault) {
  struct Case {
    bool list;
    std::string given;
    std::string complaint;
  };
  const std::vector<Case> cases = {
      {true, "000000,fffff", "colour 2: \"fffff\" is not RRGGBB"},
      {true, "000000,,ffffff", "colour 2: \"\" is not RRGGBB"},
      {true, "000000,", "colour 2: \"\" is not RRGGBB"},
      {true, "000000,ffffff0", "colour 2: \"ffffff0\" is not RRGGBB"},
      {false, "#000000\nwhite\n", "line 2: \"white\" is not a colour"},
      {false, "#000000\nfffffff\n", "line 2: \"fffffff\" is not a colour"},
      {false, "#000000\n", "1 colours, where a palette holds 2 to 256"},
      {false, "", "0 colours, where a palette holds 2 to 256"},
      {false, "GIMP Palette\n0 0 0\n256 0 0\n", "line 3: \"256 0 0\" is not a colour"},
      {false, "GIMP Palette\n0 0 0\n1 2\n", "line 3: \"1 2\" is not a colour"},
      {false, "GIMP Palette\n0 0 0\n#ffffff\n", "1 colours, where a palette holds 2 to 256"},
  };
  for (const Case& c : cases) {
    // Starts filled, so that the check for an empty list proves a refusal clears it.
    std::vector<Pixel> colours = kPanel;
    std::string complaint;
    const bool parsed = c.list ? ParsePaletteList(c.given, colours, complaint)
                               : ParsePaletteText(c.given, colours, complaint);
    EXPECT_FALSE(parsed) << c.given;
    EXPECT_TRUE(colours.empty()) << c.given;
    EXPECT_EQ(complaint, c.complaint) << c.given;
  }
  std::string many;
  for (int i = 0; i < 257; ++i) many += "000000\n";
  std::vector<Pixel> colours;
  std::string complaint;
  EXPECT_FALSE(ParsePaletteText(many, colours, complaint));
  EXPECT_EQ(complaint, "257 colours, where a palette holds 2 to 256");
  EXPECT_FALSE(ReadPaletteColours("/nonexistent/panel.txt", colours, complaint));
  EXPECT_EQ(complaint, "cannot read the palette file /nonexistent/panel.txt");
}

TEST(PaletteColoursTest, DepthIsTheSmallestThatHoldsTheColours) {
  // The counts sit on both sides of each power of two: 4 colours fit 2 bits, 5 need 4 bits, and 17
  // need 8.
  const std::pair<int, int> cases[] = {{2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}};
  for (const auto& [count, depth] : cases) EXPECT_EQ(DepthHolding(count), depth) << count;
}

// The table in one call: the given colours, then the last one repeated, which no nearest colour
// takes; refused, changing nothing, past the table or without one.
TEST(SetPaletteTest, FillsTheTableFromAListOfColours) {
  bwshade::RasterImage image;
  ASSERT_TRUE(image.Resize(3, 2));
  ASSERT_TRUE(image.ChangeBitDepth(4));
  ASSERT_TRUE(image.SetPalette(kPanel.data(), 7));
  for (int i = 0; i < 16; ++i) {
    const Pixel expected = kPanel[static_cast<std::size_t>(std::min(i, 6))];
    EXPECT_EQ(bwshade::test::PixelBytes(image.PaletteEntry(i)),
              bwshade::test::PixelBytes(expected));
  }
  // Entries 6 to 15 are all this orange; the tie must go to the lowest index.
  EXPECT_EQ(image.NearestPaletteIndex(Pixel{0, 128, 255, 0}), 6);
  const std::vector<Pixel> many(17, Pixel{1, 2, 3, 0});
  EXPECT_FALSE(image.SetPalette(many.data(), 17));
  EXPECT_FALSE(image.SetPalette(kPanel.data(), 0));
  EXPECT_FALSE(image.SetPalette(nullptr, 3));
  EXPECT_EQ(bwshade::test::PixelBytes(image.PaletteEntry(15)),
            bwshade::test::PixelBytes(kPanel[6]));
  // A 24-bit picture has no table to fill.
  ASSERT_TRUE(image.ChangeBitDepth(24));
  EXPECT_FALSE(image.SetPalette(kPanel.data(), 2));
}

}  // namespace
}  // namespace bmp2bw
