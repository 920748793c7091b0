// The BMP Suite's good and questionable files, and files as ImageMagick and Pillow save them
// (tests/data/variants, made by tools/make_variant_fixtures.py), read as common variants: the
// refusals name their variant, everything else decodes to what independent decoders (Pillow,
// ImageMagick) see, and every file that the strict load reads as what it is gives exactly the
// strict load's image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bmp/bmp_reader.h"
#include "bmp/byte_stream.h"
#include "bwshade/image.h"
#include "bwshade/load_report.h"
#include "bwshade/picture_pipeline.h"
#include "export/shade_filter.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

// Every BMP file of the named folders of tests/data, by folder and name ("bmpsuite/q/pal2.bmp").
std::vector<std::string> DataNames(std::initializer_list<const char*> folders) {
  std::vector<std::string> names;
  for (const char* folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(test::DataFile(folder))) {
      if (entry.path().extension() != ".bmp") continue;
      names.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string PathOf(const std::string& name) { return test::DataFile(name); }

std::string NameForTest(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

// The files the variant reading refuses, with the outcome that says why.
const std::map<std::string, LoadOutcome>& Refusals() {
  static const std::map<std::string, LoadOutcome> refusals = {
      {"bmpsuite/q/pal1huffmsb.bmp", LoadOutcome::kUnsupportedCompression},  // Huffman 1-D
      {"bmpsuite/q/rgb24jpeg.bmp", LoadOutcome::kUnsupportedCompression},
      {"bmpsuite/q/rgb24png.bmp", LoadOutcome::kUnsupportedCompression},
      {"bmpsuite/q/rgba64.bmp", LoadOutcome::kUnsupportedBitCount},
  };
  return refusals;
}

class VariantSuiteTest : public testing::TestWithParam<std::string> {};

TEST_P(VariantSuiteTest, ReadsEveryFileButTheRefusedVariants) {
  RasterImage image;
  LoadReport report;
  const bool loaded =
      image.LoadFromFile(PathOf(GetParam()).c_str(), report, BmpDialect::kCommonVariants);
  const auto refusal = Refusals().find(GetParam());
  if (refusal == Refusals().end()) {
    EXPECT_TRUE(loaded) << DescribeLoad(report);
    EXPECT_EQ(report.outcome, LoadOutcome::kLoaded);
  } else {
    EXPECT_FALSE(loaded);
    EXPECT_EQ(report.outcome, refusal->second) << DescribeLoad(report);
  }
}

// The streaming shade job reads the variants row by row, top-down and RLE files included, and
// writes what the whole-image path writes for the picture the load gives.
TEST_P(VariantSuiteTest, ShadeStreamWritesTheShadeOfTheLoadedPicture) {
  if (Refusals().count(GetParam()) != 0) return;
  const test::Bytes file = test::ReadFileBytes(PathOf(GetParam()));
  RasterImage image;
  LoadReport report;
  ASSERT_TRUE(image.LoadFromMemory(file.data(), file.size(), report, BmpDialect::kCommonVariants));
  ApplyBWShade(image);
  image.ChangeBitDepth(24);
  std::vector<std::uint8_t> wholeImage;
  ASSERT_TRUE(image.SaveToMemory(wholeImage));

  PictureSteps steps;
  steps.load.dialect = BmpDialect::kCommonVariants;
  steps.shade = true;
  std::vector<std::uint8_t> streamed;
  ASSERT_TRUE(ConvertPicture(PictureSource::Memory(file.data(), file.size()), steps,
                             PictureSink::Memory(streamed))
                  .Succeeded());
  EXPECT_EQ(streamed, wholeImage);
}

#ifdef BWSHADE_PILLOW_PYTHON

struct Expected {
  int width = 0;
  int height = 0;
  bool alpha = false;
  std::vector<std::uint8_t> rgba;  // top row first
};

// What tests/support/expected_pixels.py prints for the file; false when no decoder reads it.
bool ExpectedPixels(const std::string& path, Expected& expected) {
  const std::string command = std::string("\"") + BWSHADE_PILLOW_PYTHON + "\" \"" +
                              BWSHADE_EXPECTED_PIXELS_SCRIPT + "\" \"" + path + "\"";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string output;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  if (pclose(pipe) != 0) return false;
  const std::size_t lineEnd = output.find('\n');
  if (lineEnd == std::string::npos) return false;
  std::istringstream line(output.substr(0, lineEnd));
  std::string alpha;
  line >> expected.width >> expected.height >> alpha;
  expected.alpha = alpha == "alpha";
  expected.rgba.assign(output.begin() + static_cast<std::ptrdiff_t>(lineEnd) + 1, output.end());
  return expected.rgba.size() == 4 * static_cast<std::size_t>(expected.width * expected.height);
}

TEST_P(VariantSuiteTest, GivesThePixelsIndependentDecodersSee) {
  if (Refusals().count(GetParam()) != 0) return;
  RasterImage image;
  LoadReport report;
  ASSERT_TRUE(image.LoadFromFile(PathOf(GetParam()).c_str(), report, BmpDialect::kCommonVariants));
  Expected expected;
  ASSERT_TRUE(ExpectedPixels(PathOf(GetParam()), expected));
  ASSERT_EQ(image.Width(), expected.width);
  ASSERT_EQ(image.Height(), expected.height);
  int mismatches = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel pixel = image.PixelValue(x, y);
      const std::uint8_t* want =
          &expected.rgba[4 * static_cast<std::size_t>(y * image.Width() + x)];
      const bool same = pixel.red == want[0] && pixel.green == want[1] && pixel.blue == want[2] &&
                        (!expected.alpha || pixel.alpha == want[3]);
      if (!same) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

#else

TEST(VariantSuiteOracleTest, NeedsPillowAndImageMagick) {
  GTEST_SKIP() << "no Python with Pillow (python3-pil) and ImageMagick: nothing to compare with";
}

#endif

INSTANTIATE_TEST_SUITE_P(GoodAndQuestionable, VariantSuiteTest,
                         testing::ValuesIn(DataNames({"bmpsuite/g", "bmpsuite/q"})), NameForTest);
INSTANTIATE_TEST_SUITE_P(ImageMagickAndPillow, VariantSuiteTest,
                         testing::ValuesIn(DataNames({"variants"})), NameForTest);

// The Windows info headers, which the strict load reads as what they are.
bool HasWindowsHeader(const std::string& path) {
  const std::uint32_t size = test::Get32(test::ReadFileBytes(path), 14);
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

class StrictAgreementTest : public testing::TestWithParam<std::string> {};

TEST_P(StrictAgreementTest, FilesTheStrictLoadReadsGiveItsImage) {
  RasterImage strict;
  LoadReport strictReport;
  if (!HasWindowsHeader(PathOf(GetParam())) ||
      !strict.LoadFromFile(PathOf(GetParam()).c_str(), strictReport)) {
    return;
  }
  RasterImage variant;
  LoadReport variantReport;
  ASSERT_TRUE(
      variant.LoadFromFile(PathOf(GetParam()).c_str(), variantReport, BmpDialect::kCommonVariants));
  ASSERT_EQ(variant.Width(), strict.Width());
  ASSERT_EQ(variant.Height(), strict.Height());
  EXPECT_EQ(variant.BitDepth(), strict.BitDepth());
  EXPECT_EQ(variant.HorizontalResolution(), strict.HorizontalResolution());
  EXPECT_EQ(variant.VerticalResolution(), strict.VerticalResolution());
  EXPECT_EQ(variantReport.outcome, strictReport.outcome);
  EXPECT_EQ(variantReport.rowsPresent, strictReport.rowsPresent);
  int pixelMismatches = 0;
  for (int y = 0; y < strict.Height(); ++y) {
    for (int x = 0; x < strict.Width(); ++x) {
      if (test::PixelBytes(variant.PixelValue(x, y)) != test::PixelBytes(strict.PixelValue(x, y))) {
        ++pixelMismatches;
      }
    }
  }
  int tableMismatches = 0;
  for (int i = 0; i < 256; ++i) {
    if (test::PixelBytes(variant.PaletteEntry(i)) != test::PixelBytes(strict.PaletteEntry(i))) {
      ++tableMismatches;
    }
  }
  EXPECT_EQ(pixelMismatches, 0);
  // pal8offs has bytes between its table of biClrUsed (252) entries and its pixels, which the
  // strict load takes for four more entries and the variants leave white.
  EXPECT_EQ(tableMismatches, GetParam() == "bmpsuite/q/pal8offs.bmp" ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(WholeSuite, StrictAgreementTest,
                         testing::ValuesIn(DataNames({"bmpsuite/g", "bmpsuite/q", "bmpsuite/b",
                                                      "variants"})),
                         NameForTest);

}  // namespace
}  // namespace bwshade
