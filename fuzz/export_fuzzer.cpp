// Bytes become a file that the export converts, called through its C declaration with wide
// paths. The first byte picks how the paths are given; the rest is the input file. The export
// must return 999, and a convertible output path must receive a 24-bit picture of the input's
// size, or of 1 x 1 when the input is refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bwshade/bwshade.h"
#include "bwshade/image.h"
#include "fuzz_support.h"

namespace {

using bwshade::RasterImage;
using bwshade::fuzz::Fail;
using bwshade::fuzz::ScratchFile;

// The export filters and saves every pixel; larger inputs only slow the run down.
constexpr std::int64_t kMaxConvertedPixels = std::int64_t{1} << 20;

enum class PathForm { kBoth, kNullInput, kNullOutput, kUnpairedSurrogateOutput, kCount };

std::wstring Widen(const std::string& narrow) { return std::wstring(narrow.begin(), narrow.end()); }

struct Size {
  int width;
  int height;
};

// What the export must have written for this input: the loaded size, or 1 x 1 after a refusal.
Size ExpectedOutputSize(const char* inputPath) {
  RasterImage image;
  if (inputPath == nullptr || !image.LoadFromFile(inputPath)) return Size{1, 1};
  return Size{image.Width(), image.Height()};
}

void CheckOutput(const std::string& outputPath, Size expected) {
  RasterImage output;
  if (!output.LoadFromFile(outputPath.c_str())) Fail("the export writes a loadable file");
  if (output.BitDepth() != 24) Fail("the export writes 24 bits");
  if (output.Width() != expected.width || output.Height() != expected.height) {
    Fail("the export keeps the size of the input");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("export-in");
  static const ScratchFile output("export-out");
  if (size == 0) return -1;
  const auto form = static_cast<PathForm>(data[0] % static_cast<int>(PathForm::kCount));
  input.Write(data + 1, size - 1);
  if (bwshade::fuzz::AnnouncesLargeImage(data + 1, size - 1, kMaxConvertedPixels)) return -1;
  std::remove(output.Path().c_str());

  const std::wstring wideInput = Widen(input.Path());
  std::wstring wideOutput = Widen(output.Path());
  // A lone surrogate has no narrow form, so the export must not create any file for it.
  if (form == PathForm::kUnpairedSurrogateOutput) wideOutput += static_cast<wchar_t>(0xD800);
  const wchar_t* inputArgument = form == PathForm::kNullInput ? nullptr : wideInput.c_str();
  const wchar_t* outputArgument = form == PathForm::kNullOutput ? nullptr : wideOutput.c_str();
  if (BMP2BWShade(inputArgument, outputArgument) != 999) Fail("the export returns 999");

  const bool outputConvertible =
      form != PathForm::kNullOutput && form != PathForm::kUnpairedSurrogateOutput;
  if (outputConvertible) {
    const char* inputPath = form == PathForm::kNullInput ? nullptr : input.Path().c_str();
    CheckOutput(output.Path(), ExpectedOutputSize(inputPath));
  } else if (std::FILE* unexpected = std::fopen(output.Path().c_str(), "rb")) {
    std::fclose(unexpected);
    Fail("an output path that cannot be converted creates no file");
  }
  return 0;
}
