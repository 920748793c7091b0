// Loads, saves and header queries from memory against their file forms, over every picture of the
// BMP Suite and over every cut of a small file: the same results, image state and bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/corpus_files.h"
#include "support/image_fixtures.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::Bytes;

// A snapshot of what a caller can observe after a load, including the load's own result, so that
// one comparison covers a whole image.
struct ImageState {
  bool loaded;
  int width, height, depth, xResolution, yResolution;
  std::vector<test::Quad> pixels;
  std::vector<test::Quad> table;
  bool operator==(const ImageState& other) const {
    return loaded == other.loaded && width == other.width && height == other.height &&
           depth == other.depth && xResolution == other.xResolution &&
           yResolution == other.yResolution && pixels == other.pixels && table == other.table;
  }
};

ImageState StateOf(bool loaded, const RasterImage& image) {
  ImageState state{loaded,
                   image.Width(),
                   image.Height(),
                   image.BitDepth(),
                   image.HorizontalResolution(),
                   image.VerticalResolution(),
                   test::AllPixels(image),
                   {}};
  // Only depths up to 8 bits have their table recorded. For deeper pictures it stays empty on both
  // sides and so compares equal.
  if (image.BitDepth() <= 8) {
    for (int i = 0; i < image.PaletteSize(); ++i) {
      state.table.push_back(test::PixelBytes(image.PaletteEntry(i)));
    }
  }
  return state;
}

// Compares the outcome, the row counts and the header figures; dialect and systemError are left
// out.
bool SameReport(const LoadReport& a, const LoadReport& b) {
  return a.outcome == b.outcome && a.rowsExpected == b.rowsExpected &&
         a.rowsPresent == b.rowsPresent && a.headerSize == b.headerSize &&
         a.bitCount == b.bitCount && a.compression == b.compression;
}

// Loads bytes both ways, each into an image that held another picture before, and checks that
// results, reports and images agree; then that both saves write the same bytes.
void ExpectFormsAgree(const Bytes& bytes, const std::string& label) {
  // Names the picture or the cut in every failure below, as one test calls this many times.
  SCOPED_TRACE(label);
  const test::ScratchDirectory directory;
  const std::string path = directory.Write("picture.bmp", bytes);
  RasterImage fromFile;
  RasterImage fromMemory;
  // Both images start from the same earlier picture, so if only one form of the load leaves old
  // pixels or table entries behind, the states differ.
  test::FillWithPositions(fromFile);
  test::FillWithPositions(fromMemory);
  LoadReport fileReport;
  LoadReport memoryReport;
  const bool fileLoaded = fromFile.LoadFromFile(path.c_str(), fileReport);
  const bool memoryLoaded = fromMemory.LoadFromMemory(bytes.data(), bytes.size(), memoryReport);
  EXPECT_TRUE(StateOf(fileLoaded, fromFile) == StateOf(memoryLoaded, fromMemory));
  EXPECT_TRUE(SameReport(fileReport, memoryReport));
  EXPECT_EQ(fileLoaded, fileReport.Loaded());

  const std::string savedPath = directory.File("saved.bmp");
  // Saving is required after a refused load too, because the image must still be a valid picture
  // then. A failed ASSERT leaves only this function; the caller's loop goes on with the next
  // input.
  ASSERT_TRUE(fromFile.SaveToFile(savedPath.c_str()));
  std::vector<std::uint8_t> saved;
  ASSERT_TRUE(fromMemory.SaveToMemory(saved));
  EXPECT_EQ(test::ReadFileBytes(savedPath), saved);

  // The header queries run on every input, including those the load refused. They read picture.bmp
  // again, which is why the save went to a file of its own.
  const FileHeader fileHeader = ReadFileHeader(path.c_str());
  const FileHeader memoryFileHeader = ReadFileHeader(bytes.data(), bytes.size());
  EXPECT_EQ(fileHeader.bfType, memoryFileHeader.bfType);
  EXPECT_EQ(fileHeader.bfSize, memoryFileHeader.bfSize);
  EXPECT_EQ(fileHeader.bfOffBits, memoryFileHeader.bfOffBits);
  const InfoHeader infoHeader = ReadInfoHeader(path.c_str());
  const InfoHeader memoryInfoHeader = ReadInfoHeader(bytes.data(), bytes.size());
  EXPECT_EQ(infoHeader.biSize, memoryInfoHeader.biSize);
  EXPECT_EQ(infoHeader.biWidth, memoryInfoHeader.biWidth);
  EXPECT_EQ(infoHeader.biHeight, memoryInfoHeader.biHeight);
  EXPECT_EQ(infoHeader.biCompression, memoryInfoHeader.biCompression);
  EXPECT_EQ(infoHeader.biXPelsPerMeter, memoryInfoHeader.biXPelsPerMeter);
  EXPECT_EQ(ReadBitCount(path.c_str()), ReadBitCount(bytes.data(), bytes.size()));
  EXPECT_EQ(InspectBmpFile(path.c_str()), InspectBmpMemory(bytes.data(), bytes.size()));
}

// The path serves as the label, so a failure names its picture.
TEST(MemoryFormsTest, AgreeWithTheFileFormsOnEveryPictureOfTheSuite) {
  for (const std::string& path : test::SuitePictures()) {
    ExpectFormsAgree(test::ReadFileBytes(path), path);
  }
}

TEST(MemoryFormsTest, AgreeWithTheFileFormsOnEveryCutOfAFile) {
  // 16 bits with masks and a gap, 3 x 3 with row fill: the cut passes through every part.
  test::BmpFields fields;
  fields.biWidth = 3;
  fields.biHeight = 3;
  fields.biBitCount = 16;
  fields.biCompression = 3;
  // Three masks take 12 bytes; growing the block to 16 leaves a gap of 4 before the pixels.
  for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) test::Append32(fields.afterHeader, mask);
  fields.afterHeader.resize(16);
  // Three rows of 3 x 2 = 6 bytes, each filled up to 8, make 24. As 37 is odd, all 24 values
  // differ modulo 256 (i = 7 gives 264, stored as 8), so a lost or shifted byte shows.
  for (int i = 0; i < 24; ++i) fields.pixels.push_back(static_cast<std::uint8_t>(37 * i + 5));
  const Bytes whole = test::BuildBmp(fields);
  // Runs from the empty file at length 0 up to and including the whole file, which must agree as
  // well.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    ExpectFormsAgree(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
                     "cut at " + std::to_string(length));
  }
}

// Null with a length above zero counts as a file that cannot be opened, whereas null with length 0
// counts as an empty file, which opens but ends inside its headers.
TEST(MemoryFormsTest, NullDataAnswersAsAFileThatCannotBeOpened) {
  RasterImage image;
  LoadReport report;
  EXPECT_FALSE(image.LoadFromMemory(nullptr, 10, report));
  EXPECT_EQ(report.outcome, LoadOutcome::kCannotOpen);
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.BitDepth(), 1);
  // bfType tells the two apart: 0 here, but 19778 for the empty file, which is 0x4D42, the letters
  // "BM" in little-endian order, although no byte was there to read.
  EXPECT_EQ(ReadFileHeader(nullptr, 4).bfType, 0);
  // No bytes at all, null or not, are an empty file.
  EXPECT_EQ(ReadFileHeader(nullptr, 0).bfType, 19778);
  EXPECT_EQ(InspectBmpMemory(nullptr, 4), HeaderVerdict::kCannotOpen);
  EXPECT_EQ(InspectBmpMemory(nullptr, 0), HeaderVerdict::kTruncatedHeader);
}

}  // namespace
}  // namespace bwshade
