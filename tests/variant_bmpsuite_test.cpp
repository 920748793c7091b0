// The BMP Suite's good and questionable files, and files as ImageMagick and Pillow save them
// (tests/data/variants, made by tools/make_variant_fixtures.py), read as common variants: the
// refusals name their variant, everything else decodes to what independent decoders (Pillow,
// ImageMagick) see, as tests/support/expected_pixels.py committed it in tests/data/expected_pixels,
// and every file that the strict load reads as what it is gives exactly the strict load's image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// The pixels independent decoders see, as tests/support/expected_pixels.py committed them beside
// the fixtures: a PAM file, RGB or (where alpha is compared) RGB_ALPHA, top row first.
struct Expected {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::string decoder;  // the reference's own account of the decoder that made it
  test::Bytes pixels;
  bool Read() const {
    return (channels == 3 || channels == 4) &&
           pixels.size() == static_cast<std::size_t>(channels) * static_cast<std::size_t>(width) *
                                static_cast<std::size_t>(height);
  }
};

Expected ReadReference(const std::string& name) {
  const test::Bytes file = test::ReadFileBytes(test::DataFile(
      "expected_pixels/" + name.substr(0, name.size() - std::string(".bmp").size()) + ".pam"));
  const std::string text(file.begin(), file.end());
  const std::string headerEnd = "ENDHDR\n";
  Expected expected;
  const std::size_t pixels = text.find(headerEnd);
  if (pixels == std::string::npos) return expected;
  std::istringstream header(text.substr(0, pixels));
  for (std::string line; std::getline(header, line);) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "WIDTH") fields >> expected.width;
    if (key == "HEIGHT") fields >> expected.height;
    if (key == "DEPTH") fields >> expected.channels;
    if (line.rfind("# decoder: ", 0) == 0) expected.decoder = line.substr(11);
  }
  expected.pixels.assign(file.begin() + static_cast<std::ptrdiff_t>(pixels + headerEnd.size()),
                         file.end());
  return expected;
}

std::string Channels(int red, int green, int blue, int alpha, int channels) {
  return std::to_string(red) + " " + std::to_string(green) + " " + std::to_string(blue) +
         (channels == 4 ? " " + std::to_string(alpha) : "");
}

TEST_P(VariantSuiteTest, GivesThePixelsIndependentDecodersSee) {
  if (Refusals().count(GetParam()) != 0) return;
  RasterImage image;
  LoadReport report;
  ASSERT_TRUE(image.LoadFromFile(PathOf(GetParam()).c_str(), report, BmpDialect::kCommonVariants));
  const Expected expected = ReadReference(GetParam());
  ASSERT_TRUE(expected.Read()) << "no reference pixels for " << GetParam()
                               << ": run tests/support/expected_pixels.py";
  ASSERT_EQ(image.Width(), expected.width) << expected.decoder;
  ASSERT_EQ(image.Height(), expected.height) << expected.decoder;
  int mismatches = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel pixel = image.PixelValue(x, y);
      const std::uint8_t* want = &expected.pixels[static_cast<std::size_t>(expected.channels) *
                                                  static_cast<std::size_t>(y * image.Width() + x)];
      const bool same = pixel.red == want[0] && pixel.green == want[1] && pixel.blue == want[2] &&
                        (expected.channels == 3 || pixel.alpha == want[3]);
      if (!same && mismatches++ == 0) {
        ADD_FAILURE() << "first differing pixel x " << x << " y " << y << ": read "
                      << Channels(pixel.red, pixel.green, pixel.blue, pixel.alpha,
                                  expected.channels)
                      << ", the reference (" << expected.decoder << ") has "
                      << Channels(want[0], want[1], want[2], expected.channels == 4 ? want[3] : 0,
                                  expected.channels);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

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
