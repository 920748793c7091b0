// bmp2bw's tone and table choices against their formulas and other readers: --gamma on grey
// patches at 24 bits, --linear's share of white dots in light, 2-bit files as the library reads
// them back, and 124-byte 32-bit files that Pillow sees opaque.
#ifdef BWSHADE_BMP2BW_PATH

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp2bw_runner.h"
#include "bwshade/load_report.h"
#include "bwshade/raster_image.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"
#ifdef BWSHADE_PILLOW_PYTHON
#include "support/decoded_pixels.h"
#endif

namespace bwshade::test {
namespace {

constexpr int kPatch = 64;

// A 24-bit picture of one grey patch of kPatch x kPatch pixels for each level, side by side.
Bytes GreyPatches(const std::vector<int>& levels) {
  BmpFields fields;
  const int width = kPatch * static_cast<int>(levels.size());
  fields.biWidth = width;
  fields.biHeight = kPatch;
  // BMP rows fill a multiple of four bytes. At 192 bytes a patch they already do, so ten levels
  // give 1920 bytes and no padding; the rounding keeps the layout right for other values of
  // kPatch.
  const int rowLength = (width * 3 + 3) / 4 * 4;
  fields.pixels.assign(static_cast<std::size_t>(rowLength) * kPatch, 0);
  for (int y = 0; y < kPatch; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        // The three channels get the same level and the rows are all alike, so neither channel
        // order nor the bottom-up order of rows affects what a test sees.
        fields.pixels[static_cast<std::size_t>(y * rowLength + 3 * x + c)] =
            static_cast<std::uint8_t>(levels[static_cast<std::size_t>(x / kPatch)]);
      }
    }
  }
  return BuildBmp(fields);
}

// Runs bmp2bw on the input in a scratch directory and loads the file it wrote. The checks are
// EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function that
// returns an image; after a failed run the caller still gets an image and goes on to its own
// checks.
RasterImage Converted(const std::vector<std::string>& options, const Bytes& input) {
  ScratchDirectory work;
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(), {"-q", work.Write("in.bmp", input), work.File("out.bmp")});
  const Bmp2bwResult result = RunBmp2bw(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  RasterImage image;
  LoadReport report;
  const Bytes output = ReadFileBytes(work.File("out.bmp"));
  EXPECT_TRUE(
      image.LoadFromMemory(output.data(), output.size(), report, BmpDialect::kCommonVariants));
  return image;
}

// 0 and 255 map to themselves at every gamma; 1 and 254 cover the steps right beside those ends.
const std::vector<int> kLevels = {0, 1, 10, 50, 100, 128, 180, 230, 254, 255};

TEST(Bmp2bwTonesTest, GammaMakesEachGreyItsPowerAtTwentyFourBits) {
  // The exponent is 1 / gamma, so values below 1 darken and values above 1 brighten: 0.1 raises to
  // the 10th power, 10.0 to the power 0.1.
  for (const double gamma : {0.1, 0.45, 1.8, 2.2, 10.0}) {
    SCOPED_TRACE(gamma);
    RasterImage image =
        Converted({"--no-shade", "--gamma", std::to_string(gamma)}, GreyPatches(kLevels));
    ASSERT_EQ(image.BitDepth(), 24);
    for (std::size_t k = 0; k < kLevels.size(); ++k) {
      // For example, level 128 at gamma 2.2 gives 255 * 0.502^0.4545, about 186.4, so the file
      // must hold 186.
      const double exact = 255.0 * std::pow(kLevels[k] / 255.0, 1.0 / gamma);
      const Pixel got = image.PixelAt(kPatch * static_cast<int>(k) + 7, 9);
      // Rounding to the nearest level costs at most half a level; the 1e-9 absorbs floating-point
      // error where the exact value lies midway.
      EXPECT_LE(std::abs(got.green - exact), 0.5 + 1e-9) << kLevels[k];
      EXPECT_EQ(got.red, got.green);
      EXPECT_EQ(got.blue, got.green);
    }
  }
}

// The share of white pixels in a patch.
double WhiteShare(const RasterImage& image, int patch) {
  int white = 0;
  for (int y = 0; y < kPatch; ++y) {
    for (int x = kPatch * patch; x < kPatch * (patch + 1); ++x) {
      // Green alone settles it in a picture of only black and white dots.
      white += image.PixelAt(x, y).green == 255 ? 1 : 0;
    }
  }
  return static_cast<double>(white) / (kPatch * kPatch);
}

// sRGB level v as light, 0 to 1.
double Light(int v) {
  // Level 128 is 0.502 as a code value but about 0.216 as light. The straight piece near black
  // serves levels up to 10; the levels of the one-bit test all take the power.
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Each method dithers the same patches three ways, and the share of white dots tells which
// quantity was kept. At level 128 about 0.50 of the dots are white by code value, 0.22 with
// --linear and 0.71 with --gamma 2.
TEST(Bmp2bwTonesTest, OneBitDotsKeepTheCodeValueOrWithLinearTheLight) {
  const std::vector<int> levels = {32, 64, 128, 192, 224};
  for (const char* method : {"fs", "jarvis", "blue-noise"}) {
    SCOPED_TRACE(method);
    const RasterImage plain =
        Converted({"--no-shade", "--depth", "1", "--dither", method}, GreyPatches(levels));
    const RasterImage linear = Converted(
        {"--no-shade", "--depth", "1", "--dither", method, "--linear"}, GreyPatches(levels));
    const RasterImage toned = Converted(
        {"--no-shade", "--depth", "1", "--dither", method, "--gamma", "2"}, GreyPatches(levels));
    for (std::size_t k = 0; k < levels.size(); ++k) {
      const int patch = static_cast<int>(k);
      SCOPED_TRACE(levels[k]);
      // The share cannot be exact: error diffusion carries a remainder over the border into the
      // next patch, hence the tolerance.
      EXPECT_NEAR(WhiteShare(plain, patch), levels[k] / 255.0, 0.02);
      EXPECT_NEAR(WhiteShare(linear, patch), Light(levels[k]), 0.02);
      EXPECT_NEAR(WhiteShare(toned, patch), std::sqrt(levels[k] / 255.0), 0.02);
    }
  }
}

TEST(Bmp2bwTonesTest, TwoBitFilesReadBackAsTheirFourColours) {
  const Bytes input = GreyPatches({0, 40, 85, 128, 170, 220, 255});
  struct Case {
    std::vector<std::string> options;
    std::vector<Pixel> colours;  // the table's first entries
  };
  // Pixel values start with blue, so the option's 0000ff appears as {255, 0, 0, 0}. The palette
  // case names three colours, one fewer than the four entries of a 2-bit table.
  const Case cases[] = {
      {{"--depth", "2", "--dither", "none"},
       {{0, 0, 0, 0}, {85, 85, 85, 0}, {170, 170, 170, 0}, {255, 255, 255, 0}}},
      {{"--depth", "2", "--dither", "atkinson"},
       {{0, 0, 0, 0}, {85, 85, 85, 0}, {170, 170, 170, 0}, {255, 255, 255, 0}}},
      {{"--palette", "000000,ffffff,0000ff"}, {{0, 0, 0, 0}, {255, 255, 255, 0}, {255, 0, 0, 0}}},
  };
  for (const Case& form : cases) {
    std::vector<std::string> options = form.options;
    options.push_back("--no-shade");
    const RasterImage image = Converted(options, input);
    // The library reads a 2-bit file into a 4-bit image with the file's four entries.
    ASSERT_EQ(image.BitDepth(), 4);
    const int count = static_cast<int>(form.colours.size());
    for (int index = 0; index < 4; ++index) {
      // Entries past the last given colour must repeat it: with three colours, index 3 is compared
      // with entry 2, the blue.
      const Pixel want = form.colours[static_cast<std::size_t>(std::min(index, count - 1))];
      const Pixel got = image.PaletteEntry(index);
      EXPECT_TRUE(got.blue == want.blue && got.green == want.green && got.red == want.red) << index;
    }
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        const Pixel p = image.PixelAt(x, y);
        bool known = false;
        for (const Pixel& c : form.colours) {
          known = known || (p.blue == c.blue && p.green == c.green && p.red == c.red);
        }
        // A fatal check, so a wrong picture stops at its first stray pixel instead of reporting
        // thousands.
        ASSERT_TRUE(known) << x << ", " << y;
      }
    }
    // Black and white patches stay themselves.
    EXPECT_EQ(image.PixelAt(3, 3).green, 0);
    EXPECT_EQ(image.PixelAt(6 * kPatch + 3, 3).green, 255);
  }
}

#ifdef BWSHADE_PILLOW_PYTHON

TEST(Bmp2bwTonesTest, PillowSeesAV5ThirtyTwoBitFileOfATwentyFourBitPictureOpaque) {
  ScratchDirectory work;
  const std::string in = work.Write("in.bmp", GreyPatches({0, 100, 255}));
  const std::string out = work.File("out.bmp");
  const Bmp2bwResult result = RunBmp2bw({"-q", "--depth", "32", "--v5", in, out});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const DecodedPicture decoded = DecodeWith("pillow", out);
  ASSERT_TRUE(decoded.Decoded()) << decoded.refusal;
  ASSERT_EQ(decoded.rgba.size(), static_cast<std::size_t>(3 * kPatch * kPatch * 4));
  // The decoded bytes go red, green, blue, alpha, so every fourth one from index 3 is an alpha; at
  // / 4 names the pixel.
  for (std::size_t at = 3; at < decoded.rgba.size(); at += 4) {
    ASSERT_EQ(decoded.rgba[at], 255) << at / 4;
  }
  // An input with alpha keeps it.
  const std::string alpha = DataFile("variants/im-alpha-v5.bmp");
  const std::string kept = work.File("kept.bmp");
  ASSERT_EQ(RunBmp2bw({"-q", "--no-shade", "--depth", "32", "--v5", alpha, kept}).exitCode, 0);
  const DecodedPicture original = DecodeWith("pillow", alpha);
  const DecodedPicture copy = DecodeWith("pillow", kept);
  // Both decodes must succeed before the comparison means anything, since two failed ones could
  // compare equal.
  ASSERT_TRUE(original.Decoded() && copy.Decoded()) << original.refusal << copy.refusal;
  EXPECT_TRUE(copy.rgba == original.rgba);
}

#endif  // BWSHADE_PILLOW_PYTHON

}  // namespace
}  // namespace bwshade::test

#endif  // BWSHADE_BMP2BW_PATH
