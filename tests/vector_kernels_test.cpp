// Every vector form of every kernel gives the plain form's bytes: the level the kernels run at is
// capped in turn at each level this processor runs, and each answer is held against the plain one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bmp/cpu_features.h"
#include "bmp/nearest_colour_search.h"
#include "bwshade/dither.h"
#include "bwshade/image.h"
#include "bwshade/resample.h"
#include "bwshade/rescale.h"
#include "export/shade_filter.h"
#include "image/column_codecs.h"
#include "utilities/dither_rows.h"

namespace bwshade {
namespace {

// Lists the levels from the lowest up, leaving out those above what the processor reports. The
// order matters: AtEachLevel keeps it, and ExpectAllAsPlain takes the first answer for the plain
// form's.
std::vector<VectorLevel> LevelsOfThisProcessor() {
  std::vector<VectorLevel> levels;
  for (VectorLevel level : {VectorLevel::kBaseline, VectorLevel::kSsse3, VectorLevel::kAvx2}) {
    if (level <= ProcessorVectorLevel()) levels.push_back(level);
  }
  return levels;
}

// What compute gives with the kernels capped at each level, the plain level's answer first.
template <typename Compute>
auto AtEachLevel(Compute compute) {
  // The vector takes whatever type compute returns, so a test can hand back any value that has ==
  // and that the test library can print.
  std::vector<decltype(compute())> answers;
  for (VectorLevel level : LevelsOfThisProcessor()) {
    // compute runs once per level and must start from the same input each time. The tests
    // therefore draw their random numbers outside the lambda and change only copies inside it.
    CapKernelLevel(level);
    answers.push_back(compute());
  }
  // The cap outlives this call, so it is put back to the highest level of the list. Otherwise
  // whatever runs next would stay at the last level tried.
  CapKernelLevel(VectorLevel::kAvx2);
  return answers;
}

template <typename Answer>
void ExpectAllAsPlain(const std::vector<Answer>& answers) {
  // Starts at 1 because answer 0 is the reference. With a single level there is nothing to compare
  // and the check passes. The number in the message is a position in the list of levels.
  for (std::size_t level = 1; level < answers.size(); ++level) {
    EXPECT_EQ(answers[level], answers[0]) << "level " << level;
  }
}

// The generator comes by reference so that successive calls go on in one sequence. With the fixed
// seeds of the tests, a failing case comes back on the next run.
std::vector<std::uint8_t> RandomBytes(std::size_t count, std::mt19937& random) {
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(VectorKernelsTest, ThreeBytePixelsShadeAsThePlainForm) {
  std::mt19937 random(7);
  // The counts lie on 16, 32 and 64 and one to either side of 16 and 32, so a form that works in
  // blocks of such sizes meets no remainder, a single pixel left over and a block one pixel short.
  // 0 gives an empty row.
  for (int count : {0, 1, 15, 16, 17, 31, 32, 33, 64, 95, 130}) {
    SCOPED_TRACE(count);
    std::vector<std::uint8_t> row = RandomBytes(3 * static_cast<std::size_t>(count), random);
    // Every third pixel sits on the threshold, which the double formula decides.
    for (std::size_t i = 0; i < row.size() / 3; i += 3) {
      const int red = static_cast<int>(random() % 200);
      const int green = static_cast<int>(random() % 100);
      // Solves 3 * red + 6 * green + blue = 1280 for blue: red 150 and green 99 give 1280 - 450 -
      // 594 = 236. Red 100 and green 50 give 680, which no byte holds, so that pixel keeps its
      // random bytes.
      const int blue = 1280 - 3 * red - 6 * green;
      if (blue < 0 || blue > 255) continue;
      row[3 * i] = static_cast<std::uint8_t>(blue);
      row[3 * i + 1] = static_cast<std::uint8_t>(green);
      row[3 * i + 2] = static_cast<std::uint8_t>(red);
    }
    ExpectAllAsPlain(AtEachLevel([&] {
      // Shading overwrites the row in place, so each level gets a fresh copy.
      std::vector<std::uint8_t> shaded = row;
      ShadeBgrBytes(shaded.data(), count);
      return shaded;
    }));
  }
}

// One block of pixels to move: step 1 puts the first row at y 0 and goes up, step -1 puts it at
// the last y and goes down.
struct ColumnCase {
  int bytesPerPixel;
  int width;
  int rows;
  int step;
};

TEST(VectorKernelsTest, ColumnCodecsMoveAsThePlainForm) {
  std::mt19937 random(11);
  for (const ColumnCase c :
       {ColumnCase{3, 1, 1, 1}, ColumnCase{3, 7, 5, -1}, ColumnCase{3, 13, 9, 1},
        ColumnCase{4, 4, 4, 1}, ColumnCase{4, 9, 11, -1}, ColumnCase{3, 40, 8, -1}}) {
    SCOPED_TRACE(testing::Message() << c.bytesPerPixel << " bytes, " << c.width << " x " << c.rows
                                    << ", step " << c.step);
    // Rows are padded to a multiple of 4 bytes: 7 pixels of 3 bytes take 21, rounded up to 24,
    // while 9 pixels of 4 bytes stay at 36.
    const std::size_t rowLength = (static_cast<std::size_t>(c.width * c.bytesPerPixel) + 3) / 4 * 4;
    const std::vector<std::uint8_t> rows =
        RandomBytes(rowLength * static_cast<std::size_t>(c.rows), random);
    // Three spare pixels follow each column. A vector form that writes past the end of a column
    // changes them, and the comparison sees it.
    const auto stride = static_cast<std::size_t>(c.rows) + 3;
    const int firstY = c.step > 0 ? 0 : c.rows - 1;
    ExpectAllAsPlain(AtEachLevel([&] {
      std::vector<Pixel> columns(stride * static_cast<std::size_t>(c.width));
      const ColumnRun run{columns.data(), stride, c.width, firstY, c.step};
      DecodeRowsIntoColumns(c.bytesPerPixel, rows.data(), rowLength, c.rows, run);
      std::vector<std::uint8_t> encoded(rows.size());
      EncodeColumnsIntoRows(c.bytesPerPixel, run, c.rows, encoded.data(), rowLength);
      // The answer is the raw memory of the columns, spare pixels included, followed by the
      // encoded rows with their padding, so stray writes count as well as wrong pixels.
      std::vector<std::uint8_t> moved(
          reinterpret_cast<const std::uint8_t*>(columns.data()),
          reinterpret_cast<const std::uint8_t*>(columns.data()) + columns.size() * sizeof(Pixel));
      moved.insert(moved.end(), encoded.begin(), encoded.end());
      return moved;
    }));
  }
}

TEST(VectorKernelsTest, NearestColourRowsAsThePlainForm) {
  std::mt19937 random(13);
  std::vector<Pixel> table(256);
  for (Pixel& entry : table) {
    entry = Pixel{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                  static_cast<std::uint8_t>(random()), 0};
  }
  std::vector<Pixel> colours(4000);
  for (Pixel& colour : colours) {
    colour = Pixel{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                   static_cast<std::uint8_t>(random()), 0};
  }
  // Indices are compared, not colours: where two entries are equally near, every level has to
  // settle on the same one. 256 entries are the most that a byte index can name.
  ExpectAllAsPlain(AtEachLevel([&] {
    std::vector<std::uint8_t> indices(colours.size());
    NearestColourSearch::ForTable(table.data(), static_cast<int>(table.size()))
        .FindEach(colours.data(), static_cast<int>(colours.size()), indices.data());
    return indices;
  }));
}

RasterImage RandomImage(int width, int height, std::mt19937& random) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(width, height));
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      // The braces fix the order of the four draws from left to right, so a seed gives the same
      // picture with any compiler.
      image.PixelAt(x, y) =
          Pixel{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
    }
  }
  return image;
}

// Flattens the picture to bytes that can be compared and printed, alpha included. Width and height
// are not part of them.
std::vector<std::uint8_t> PixelBytes(RasterImage& image) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel& pixel = image.PixelAt(x, y);
      bytes.insert(bytes.end(), {pixel.blue, pixel.green, pixel.red, pixel.alpha});
    }
  }
  return bytes;
}

TEST(VectorKernelsTest, RescaleSpansAsThePlainForm) {
  std::mt19937 random(17);
  const RasterImage source = RandomImage(37, 23, random);
  // One reduction and two enlargements. None of them gives a whole number of pixels from 37 x 23:
  // 50 percent is 18.5 x 11.5.
  for (const int percent : {50, 170, 313}) {
    SCOPED_TRACE(percent);
    ExpectAllAsPlain(AtEachLevel([&] {
      RasterImage image(source);
      EXPECT_TRUE(Rescale(image, 'P', percent));
      return PixelBytes(image);
    }));
  }
}

std::vector<Pixel> StandardTable() {
  RasterImage image;
  EXPECT_TRUE(image.ChangeBitDepth(8));
  std::vector<Pixel> table;
  for (int i = 0; i < 256; ++i) table.push_back(image.PaletteEntry(i));
  return table;
}

// Error diffusion into a few colours and into the standard table, through an image's columns and
// through rows, at widths that turn at once and longer ones, for every kernel and tables with a
// colour given twice.
TEST(VectorKernelsTest, ColourTablesDiffuseAsThePlainForm) {
  std::mt19937 random(23);
  const std::vector<std::vector<Pixel>> tables = {{{0, 0, 0, 0},
                                                   {255, 255, 255, 0},
                                                   {0, 255, 0, 0},
                                                   {255, 0, 0, 0},
                                                   {0, 0, 255, 0},
                                                   {0, 255, 255, 0},
                                                   {0, 128, 255, 0}},
                                                  {{0, 0, 255, 0}, {255, 0, 0, 0}},
                                                  {{10, 20, 30, 0},
                                                   {200, 10, 90, 0},
                                                   {10, 20, 30, 0},
                                                   {90, 250, 40, 0},
                                                   {255, 255, 0, 0},
                                                   {0, 90, 0, 0},
                                                   {128, 128, 128, 0},
                                                   {240, 240, 250, 0}},
                                                  StandardTable()};
  const DitherMethod methods[] = {DitherMethod::kFloydSteinberg, DitherMethod::kAtkinson,
                                  DitherMethod::kJarvis,         DitherMethod::kStucki,
                                  DitherMethod::kBurkes,         DitherMethod::kSierra,
                                  DitherMethod::kSierra2,        DitherMethod::kSierraLite};
  // Kernels such as Jarvis reach two pixels to either side, so at widths 1 to 3 part of their
  // reach falls outside the row.
  for (const int width : {1, 2, 3, 41}) {
    const RasterImage source = RandomImage(width, 9, random);
    for (const std::vector<Pixel>& table : tables) {
      for (const DitherMethod method : methods) {
        SCOPED_TRACE(testing::Message() << "width " << width << ", " << table.size()
                                        << " colours, method " << static_cast<int>(method));
        ExpectAllAsPlain(AtEachLevel([&] {
          RasterImage image(source);
          EXPECT_TRUE(image.ChangeBitDepth(8));
          // A table of 256 is the standard one, read from an image after the same change of depth,
          // so only the shorter tables are set.
          EXPECT_TRUE(table.size() == 256 ||
                      image.SetPalette(table.data(), static_cast<int>(table.size())));
          EXPECT_TRUE(Dither(image, method));
          // These bytes are colours, which cannot tell apart entries 0 and 2 of the table that
          // gives a colour twice. The indices appended from DitherRows can.
          std::vector<std::uint8_t> chosen = PixelBytes(image);
          DitherRows rows(method, width, source.Height(), table.data(),
                          static_cast<int>(table.size()));
          EXPECT_TRUE(rows.IsReady());
          // Rows go in from the highest y down. Error passes from row to row, so the order is part
          // of the answer.
          for (int y = source.Height() - 1; y >= 0; --y) {
            std::vector<Pixel> row;
            for (int x = 0; x < width; ++x) row.push_back(source.PixelValue(x, y));
            std::vector<std::uint8_t> indices(row.size());
            rows.DitherRow(row.data(), y, indices.data());
            chosen.insert(chosen.end(), indices.begin(), indices.end());
          }
          return chosen;
        }));
      }
    }
  }
}

// Windows of every length from one tap up, at both ends of a row and in between.
TEST(VectorKernelsTest, ResampledRowsAsThePlainForm) {
  std::mt19937 random(19);
  const RasterImage source = RandomImage(257, 3, random);
  for (const ResampleFilter filter : {ResampleFilter::kBox, ResampleFilter::kLanczos3}) {
    // The height stays 3, so only the widths change. At width 1 the whole row of 257 falls into
    // one window, and 600 enlarges. 257 is prime, so no width between 1 and 257 divides it evenly:
    // 64 gives steps of about 4.016 source pixels.
    for (const int width : {1, 5, 17, 64, 100, 257, 600}) {
      SCOPED_TRACE(width);
      ExpectAllAsPlain(AtEachLevel([&] {
        RasterImage image(source);
        EXPECT_TRUE(Resample(image, width, 3, filter));
        return PixelBytes(image);
      }));
    }
  }
}

}  // namespace
}  // namespace bwshade
