// The BMP Suite (good, questionable and bad files) through the export, and the library's reading
// of each file beside an independent decoder, stb_image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bwshade/bwshade.h"
#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

#if __has_include(<stb/stb_image.h>)
#define BWSHADE_HAVE_STB_IMAGE 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
#ifndef BWSHADE_STB_IMAGE_VERSION
#define BWSHADE_STB_IMAGE_VERSION "stb_image"
#endif
#endif

namespace bwshade {
namespace {

using test::Bytes;

struct SuiteFile {
  std::string folder;
  std::string name;
  std::string RelativePath() const { return "bmpsuite/" + folder + "/" + name; }
  std::string Path() const { return test::DataFile(RelativePath()); }
};

void PrintTo(const SuiteFile& file, std::ostream* out) { *out << file.RelativePath(); }

// Every file that INDEX.tsv lists in the good, questionable and bad folders.
std::vector<SuiteFile> SuiteFiles() {
  std::ifstream index(test::DataFile("bmpsuite/INDEX.tsv"));
  std::vector<SuiteFile> files;
  std::string line;
  std::getline(index, line);  // column names
  while (std::getline(index, line)) {
    std::istringstream fields(line);
    SuiteFile file;
    std::getline(fields, file.folder, '\t');
    std::getline(fields, file.name, '\t');
    if (file.folder == "g" || file.folder == "q" || file.folder == "b") files.push_back(file);
  }
  return files;
}

std::string TestName(const testing::TestParamInfo<SuiteFile>& info) {
  std::string name = info.param.folder + "_" + info.param.name;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

// Files whose headers the library refuses by design, with the reason.
const std::map<std::string, const char*>& LibraryRefusals() {
  static const std::map<std::string, const char*> refusals = {
      {"g/pal4rle.bmp", "run-length compression"},
      {"g/pal8rle.bmp", "run-length compression"},
      {"g/pal8os2.bmp", "12-byte core header, read as a 40-byte one"},
      {"g/pal8topdown.bmp", "top-down rows (negative height)"},
      {"g/rgb32bf.bmp", "bit fields at 32 bits"},
      {"g/rgb32bfdef.bmp", "bit fields at 32 bits"},
      {"q/pal1huffmsb.bmp", "Huffman compression"},
      {"q/pal2.bmp", "2 bits per pixel"},
      {"q/pal2color.bmp", "2 bits per pixel"},
      {"q/pal4rlecut.bmp", "run-length compression"},
      {"q/pal4rletrns.bmp", "run-length compression"},
      {"q/pal8os2-hs.bmp", "12-byte core header"},
      {"q/pal8os2-sz.bmp", "12-byte core header"},
      {"q/pal8os2sp.bmp", "12-byte core header"},
      {"q/pal8rlecut.bmp", "run-length compression"},
      {"q/pal8rletrns.bmp", "run-length compression"},
      {"q/rgb24jpeg.bmp", "embedded JPEG"},
      {"q/rgb24png.bmp", "embedded PNG"},
      {"q/rgb24rle24.bmp", "run-length compression"},
      {"q/rgb32-111110.bmp", "bit fields at 32 bits"},
      {"q/rgb32-7187.bmp", "bit fields at 32 bits"},
      {"q/rgb32-xbgr.bmp", "bit fields at 32 bits"},
      {"q/rgb32h52.bmp", "bit fields at 32 bits"},
      {"q/rgba32-1.bmp", "bit fields at 32 bits"},
      {"q/rgba32-1010102.bmp", "bit fields at 32 bits"},
      {"q/rgba32-2.bmp", "bit fields at 32 bits"},
      {"q/rgba32-61754.bmp", "bit fields at 32 bits"},
      {"q/rgba32-81284.bmp", "bit fields at 32 bits"},
      {"q/rgba32abf.bmp", "alpha bit fields (compression 6)"},
      {"q/rgba32h56.bmp", "bit fields at 32 bits"},
      {"q/rgba64.bmp", "64 bits per pixel"},
      {"b/badbitcount.bmp", "bit count 30000"},
      {"b/badrle.bmp", "run-length compression"},
      {"b/badrle4.bmp", "run-length compression"},
      {"b/badrle4bis.bmp", "run-length compression"},
      {"b/badrle4ter.bmp", "run-length compression"},
      {"b/badrlebis.bmp", "run-length compression"},
      {"b/badrleter.bmp", "run-length compression"},
      {"b/badwidth.bmp", "negative width"},
      {"b/reallybig.bmp", "beyond the size limit"},
      {"b/rletopdown.bmp", "run-length compression"},
  };
  return refusals;
}

bool LibraryRefuses(const SuiteFile& file) {
  return LibraryRefusals().count(file.folder + "/" + file.name) != 0;
}

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

class BmpSuiteTest : public testing::TestWithParam<SuiteFile> {};

TEST_P(BmpSuiteTest, LoadAcceptsExactlyTheFilesItSupports) {
  RasterImage image;
  EXPECT_EQ(image.LoadFromFile(GetParam().Path().c_str()), !LibraryRefuses(GetParam()));
}

TEST_P(BmpSuiteTest, ExportReturns999AndWritesA24BitFile) {
  test::ScratchDirectory scratch;
  const std::string output = scratch.File("shade.bmp");
  EXPECT_EQ(BMP2BWShade(Wide(GetParam().Path()).c_str(), Wide(output).c_str()), 999);
  RasterImage written;
  ASSERT_TRUE(written.LoadFromFile(output.c_str()));
  EXPECT_EQ(written.BitDepth(), 24);
}

#ifdef BWSHADE_HAVE_STB_IMAGE

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first, three bytes per pixel
  std::string refusal;            // why stb did not read the file: its version, the file, why
  bool Decoded() const { return refusal.empty(); }
  const std::uint8_t* At(int x, int y) const {
    return &rgb[3 * static_cast<std::size_t>(y * width + x)];
  }
};

RgbImage DecodeWithStb(const std::string& path) {
  RgbImage image;
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
  if (pixels == nullptr) {
    image.refusal = std::string(BWSHADE_STB_IMAGE_VERSION) + " does not read " + path + ": " +
                    stbi_failure_reason();
    return image;
  }
  image.rgb.assign(pixels, pixels + 3 * static_cast<std::size_t>(image.width * image.height));
  stbi_image_free(pixels);
  return image;
}

// The export's picture as this test computes it independently: bright pixels white, the last
// column and the last row as they were.
bool Bright(const std::uint8_t* rgb) {
  return static_cast<int>(0.3 * rgb[0] + 0.6 * rgb[1] + 0.1 * rgb[2]) > 127;
}

TEST_P(BmpSuiteTest, StbReadsTheExportOutputAsTheShadeOfTheLibraryInput) {
  test::ScratchDirectory scratch;
  const std::string output = scratch.File("shade.bmp");
  BMP2BWShade(Wide(GetParam().Path()).c_str(), Wide(output).c_str());
  const RgbImage written = DecodeWithStb(output);
  ASSERT_TRUE(written.Decoded()) << written.refusal;
  RasterImage input;
  if (!input.LoadFromFile(GetParam().Path().c_str())) {
    // A refused input leaves the one white pixel of a reset image.
    ASSERT_EQ(written.width * written.height, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(written.rgb), std::vector<std::uint8_t>(3, 255));
    return;
  }
  ASSERT_EQ(written.width, input.Width());
  ASSERT_EQ(written.height, input.Height());
  int mismatches = 0;
  for (int y = 0; y < input.Height(); ++y) {
    for (int x = 0; x < input.Width(); ++x) {
      const Pixel pixel = input.PixelAt(x, y);
      std::uint8_t expected[3] = {pixel.red, pixel.green, pixel.blue};
      const bool kept = x == input.Width() - 1 || y == input.Height() - 1;
      if (!kept && Bright(expected)) std::fill(expected, expected + 3, 255);
      if (!std::equal(expected, expected + 3, written.At(x, y))) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Bits of a 16-bit word under a contiguous mask, as the library scales them: the field's highest
// bit lands on bit 4 of a five-bit value (wider fields lose low bits, narrower ones are not
// widened), then times 8. stb widens every field to the full 0..255 by repeating its bits, so its
// top bits give the field back.
int LibraryChannelFromStb(int stbValue, std::uint16_t mask) {
  if (mask == 0) return 0;
  int low = 0;
  while (((mask >> low) & 1) == 0) ++low;
  int bits = 0;
  while (low + bits < 16 && ((mask >> (low + bits)) & 1) != 0) ++bits;
  const int kept = std::min(bits, 8);
  const int field = (stbValue >> (8 - kept)) << (low + bits - kept);
  const int shift = std::max(low + bits - 1 - 4, 0);
  return (field >> shift) * 8;
}

struct Masks16 {
  std::uint16_t red = 0x7C00, green = 0x03E0, blue = 0x001F;
};

Masks16 MasksOf(const Bytes& file) {
  Masks16 masks;
  if (test::Get32(file, 30) == 3) {
    masks.red = test::Get16(file, 54);
    masks.green = test::Get16(file, 58);
    masks.blue = test::Get16(file, 62);
  }
  return masks;
}

// Files both readers accept but read differently by design. In each, every pixel where the
// readers differ is white here: the library leaves white what the file does not define.
const std::map<std::string, const char*>& WhiteWhereStbDiffers() {
  static const std::map<std::string, const char*> files = {
      {"b/pal8badindex.bmp", "indices beyond the file's colour table: white here, stb's own"},
      {"b/shortfile.bmp", "rows after the end of the file: white here, black in stb"},
  };
  return files;
}

// Files stb refuses and the library reads, so that there is nothing to compare, with the reason.
const std::map<std::string, const char*>& StbRefusals() {
  static const std::map<std::string, const char*> refusals = {
      {"g/rgb16-565pal.bmp", "a colour table before 16-bit pixels: a bad offset to stb"},
      {"g/rgb24pal.bmp", "a colour table before 24-bit pixels: a bad offset to stb"},
      {"q/rgb24largepal.bmp", "a colour table before 24-bit pixels: a bad offset to stb"},
      {"q/pal8offs.bmp", "a gap before the pixel array: a bad offset to stb"},
      {"q/pal8oversizepal.bmp", "more than 256 colour-table entries"},
      {"q/pal8os2v2.bmp", "a 64-byte header stb does not know; read here as a 40-byte one"},
      {"q/pal8os2v2-16.bmp", "a 16-byte header stb does not know; read here as a 40-byte one"},
      {"q/pal8os2v2-sz.bmp", "a header size stb does not know"},
      {"b/badheadersize.bmp", "a header size stb does not know"},
      {"q/rgb16-3103.bmp", "masks stb refuses"},
      {"q/rgba16-1924.bmp", "masks stb refuses"},
      {"b/rgb16-880.bmp", "masks stb refuses"},
      {"b/badplanes.bmp", "biPlanes other than 1, which the library ignores"},
  };
  return refusals;
}

std::string Key(const SuiteFile& file) { return file.folder + "/" + file.name; }

TEST_P(BmpSuiteTest, LibraryReadsTheColoursStbReads) {
  RasterImage image;
  const RgbImage reference = DecodeWithStb(GetParam().Path());
  const bool libraryRead = image.LoadFromFile(GetParam().Path().c_str());
  // Where one of the readers refuses, it must be for one of the documented reasons.
  if (!libraryRead) {
    EXPECT_TRUE(LibraryRefuses(GetParam()));
    return;
  }
  ASSERT_EQ(!reference.Decoded(), StbRefusals().count(Key(GetParam())) != 0)
      << "stb's refusals are not the documented ones: " << reference.refusal;
  if (!reference.Decoded()) return;
  ASSERT_EQ(reference.width, image.Width());
  ASSERT_EQ(reference.height, image.Height());
  const Masks16 masks = MasksOf(test::ReadFileBytes(GetParam().Path()));
  const bool whiteWhereDifferent = WhiteWhereStbDiffers().count(Key(GetParam())) != 0;
  int mismatches = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel pixel = image.PixelAt(x, y);
      const std::uint8_t* rgb = reference.At(x, y);
      // 16-bit channels: the library multiplies the field by 8, stb scales it to 255.
      const bool same = image.BitDepth() == 16
                            ? pixel.red == LibraryChannelFromStb(rgb[0], masks.red) &&
                                  pixel.green == LibraryChannelFromStb(rgb[1], masks.green) &&
                                  pixel.blue == LibraryChannelFromStb(rgb[2], masks.blue)
                            : pixel.red == rgb[0] && pixel.green == rgb[1] && pixel.blue == rgb[2];
      const bool white = pixel.red == 255 && pixel.green == 255 && pixel.blue == 255;
      if (!same && !(whiteWhereDifferent && white)) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

#else

TEST(BmpSuiteStbTest, NeedsStbImage) {
  GTEST_SKIP() << "stb/stb_image.h not found: install libstb-dev to compare with stb_image";
}

#endif

INSTANTIATE_TEST_SUITE_P(Corpus, BmpSuiteTest, testing::ValuesIn(SuiteFiles()), TestName);

}  // namespace
}  // namespace bwshade
