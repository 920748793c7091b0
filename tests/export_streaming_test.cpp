// The export streams its rows; what it writes must be what the whole-image path writes (load,
// filter, 24 bits, save) for every kind of input: every depth, pictures cut anywhere, refused and
// foreign files, and an output that is the input itself under another name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bwshade/bwshade.h"
#include "bwshade/image.h"
#include "export/shade_filter.h"
#include "support/bmp_builder.h"
#include "support/corpus_files.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::BmpFields;
using test::Bytes;

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// What the export wrote before it streamed: the picture held whole in an image.
Bytes WholeImageOutput(const std::string& input) {
  RasterImage image;
  image.LoadFromFile(input.c_str());
  ApplyBWShade(image);
  image.ChangeBitDepth(24);
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(image.SaveToMemory(bytes));
  return bytes;
}

Bytes ExportOutput(const std::string& input, const std::string& output) {
  EXPECT_EQ(BMP2BWShade(Wide(input).c_str(), Wide(output).c_str()), 999);
  return test::ReadFileBytes(output);
}

void ExpectStreamingMatchesWholeImage(const Bytes& input, const std::string& label) {
  SCOPED_TRACE(label);
  const test::ScratchDirectory directory;
  const std::string in = directory.Write("in.bmp", input);
  EXPECT_EQ(ExportOutput(in, directory.File("out.bmp")), WholeImageOutput(in));
}

// Bright and dark pixels in every row, so a cut or a misplaced row shows in the output.
BmpFields PictureOfDepth(std::uint16_t bitCount, std::uint32_t compression = 0, int width = 5,
                         int height = 7) {
  BmpFields fields;
  fields.biWidth = width;
  fields.biHeight = height;
  fields.biBitCount = bitCount;
  fields.biCompression = compression;
  if (bitCount <= 8) {
    for (int i = 0; i < (1 << bitCount); ++i) {
      const auto level = static_cast<std::uint8_t>(i * 255 / ((1 << bitCount) - 1));
      test::AppendQuad(fields.afterHeader, level, static_cast<std::uint8_t>(255 - level), level,
                       static_cast<std::uint8_t>(i));
    }
  }
  if (compression == 3) {
    for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) test::Append32(fields.afterHeader, mask);
  }
  const std::size_t rowLength =
      (std::size_t{bitCount} * static_cast<std::size_t>(width) + 31) / 32 * 4;
  for (std::size_t i = 0; i < rowLength * static_cast<std::size_t>(height); ++i) {
    fields.pixels.push_back(static_cast<std::uint8_t>(i * 83 + 17));
  }
  return fields;
}

struct DepthCase {
  const char* name;
  std::uint16_t bitCount;
  std::uint32_t compression;
};

const DepthCase kDepths[] = {
    {"1 bit", 1, 0},          {"4 bits", 4, 0},   {"8 bits", 8, 0},   {"16 bits 5-5-5", 16, 0},
    {"16 bits masks", 16, 3}, {"24 bits", 24, 0}, {"32 bits", 32, 0},
};

TEST(ExportStreamingTest, EveryDepthCutAtEveryByteMatchesTheWholeImagePath) {
  for (const DepthCase& depth : kDepths) {
    const Bytes whole = test::BuildBmp(PictureOfDepth(depth.bitCount, depth.compression));
    for (std::size_t length = 0; length <= whole.size(); ++length) {
      ExpectStreamingMatchesWholeImage(
          Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
          std::string(depth.name) + " cut at " + std::to_string(length));
    }
  }
}

TEST(ExportStreamingTest, EveryPictureOfTheSuiteMatchesTheWholeImagePath) {
  for (const std::string& path : test::SuitePictures()) {
    ExpectStreamingMatchesWholeImage(test::ReadFileBytes(path), path);
  }
}

TEST(ExportStreamingTest, TallerPicturesThanOneReadMatchTheWholeImagePath) {
  // 300 rows are more than one read of the reader's buffer.
  const Bytes whole = test::BuildBmp(PictureOfDepth(24, 0, 3, 300));
  ExpectStreamingMatchesWholeImage(whole, "300 rows");
  ExpectStreamingMatchesWholeImage(Bytes(whole.begin(), whole.begin() + 54 + 12 * 150 + 5),
                                   "300 rows cut in row 150");
}

enum class SameFileBy { kPath, kSymlink, kHardLink };

TEST(ExportStreamingTest, AnOutputThatIsTheInputIsWrittenOnlyAfterTheWholeRead) {
  namespace fs = std::filesystem;
  // Far more than one buffer of the file stream, so a streamed read would meet the cut file.
  const Bytes input = test::BuildBmp(PictureOfDepth(24, 0, 100, 100));
  for (const SameFileBy by : {SameFileBy::kPath, SameFileBy::kSymlink, SameFileBy::kHardLink}) {
    SCOPED_TRACE(static_cast<int>(by));
    const test::ScratchDirectory directory;
    const std::string in = directory.Write("in.bmp", input);
    const Bytes expected = WholeImageOutput(in);
    std::string out = in;
    std::error_code linkError;
    if (by == SameFileBy::kSymlink) {
      out = directory.File("link.bmp");
      fs::create_symlink(in, out, linkError);
    } else if (by == SameFileBy::kHardLink) {
      out = directory.File("hard.bmp");
      fs::create_hard_link(in, out, linkError);
    }
    // Some systems (Windows without the right, Wine) make no symbolic links.
    if (linkError) continue;
    EXPECT_EQ(ExportOutput(in, out), expected);
    EXPECT_EQ(test::ReadFileBytes(in), expected);
  }
}

TEST(ExportStreamingTest, MissingInputsAndNullPathsMatchTheWholeImagePath) {
  const test::ScratchDirectory directory;
  const std::string missing = directory.File("missing.bmp");
  const std::string out = directory.File("out.bmp");
  EXPECT_EQ(ExportOutput(missing, out), WholeImageOutput(missing));
  std::filesystem::remove(out);
  EXPECT_EQ(BMP2BWShade(nullptr, Wide(out).c_str()), 999);
  EXPECT_EQ(test::ReadFileBytes(out), WholeImageOutput(missing));
  EXPECT_EQ(BMP2BWShade(Wide(missing).c_str(), nullptr), 999);
}

}  // namespace
}  // namespace bwshade
