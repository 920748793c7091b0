// bmp2bw's output choices over the BMP Suite and the variant fixtures: for every file the common
// variants read in full, each depth, table, dithering method, size and file form comes out as the
// module's own steps make it (load, Rescale 'F', ApplyBWShade, ChangeBitDepth, Dither, save).
#ifdef BWSHADE_BMP2BW_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp2bw_runner.h"
#include "bwshade/dither.h"
#include "bwshade/load_report.h"
#include "bwshade/raster_image.h"
#include "bwshade/rescale.h"
#include "export/shade_filter.h"
#include "support/test_files.h"

namespace bwshade::test {
namespace {

namespace fs = std::filesystem;

struct Form {
  std::vector<std::string> options;
  bool shade;
  int depth;
  bool grey;
  DitherMethod method;
  int fit;  // 0: no rescale
  BmpSaveOptions save;
};

BmpSaveOptions Saved(bool v5Header, bool runLength, bool topDown, bool rgb555) {
  BmpSaveOptions options;
  options.v5Header = v5Header;
  options.runLength = runLength;
  options.topDown = topDown;
  options.rgb555 = rgb555;
  return options;
}

// The module's steps for the form; empty when the common variants do not read the whole picture.
Bytes ModuleOutput(const Bytes& input, const Form& form) {
  RasterImage image;
  LoadReport report;
  if (!image.LoadFromMemory(input.data(), input.size(), report, BmpDialect::kCommonVariants) ||
      report.outcome != LoadOutcome::kLoaded) {
    return {};
  }
  if (form.fit != 0 && !Rescale(image, 'F', form.fit)) return {};
  if (form.shade) ApplyBWShade(image);
  image.ChangeBitDepth(form.depth);
  if (form.grey) image.FillGreyPalette();
  Dither(image, form.method);
  Bytes bytes;
  image.SaveToMemory(bytes, form.save);
  return bytes;
}

std::vector<Form> Forms() {
  const BmpSaveOptions plain;
  const BmpSaveOptions v5 = Saved(true, false, false, false);
  const BmpSaveOptions rle = Saved(false, true, false, false);
  const BmpSaveOptions topDown = Saved(false, false, true, false);
  using M = DitherMethod;
  return {
      {{"--no-shade", "--depth", "1"}, false, 1, false, M::kFloydSteinberg, 0, plain},
      {{"--no-shade", "--depth", "1", "--dither", "atkinson"},
       false,
       1,
       false,
       M::kAtkinson,
       0,
       plain},
      {{"--no-shade", "--depth", "1", "--dither=bayer", "--top-down"},
       false,
       1,
       false,
       M::kBayer8,
       0,
       topDown},
      {{"--no-shade", "--depth", "1", "--dither", "none"}, false, 1, false, M::kNearest, 0, plain},
      {{"--no-shade", "--depth", "4", "--grey", "--top-down"},
       false,
       4,
       true,
       M::kFloydSteinberg,
       0,
       topDown},
      {{"--no-shade", "--depth", "4", "--dither", "bayer", "--rle"},
       false,
       4,
       false,
       M::kBayer8,
       0,
       rle},
      {{"--no-shade", "--depth", "8", "--dither", "atkinson", "--v5"},
       false,
       8,
       false,
       M::kAtkinson,
       0,
       v5},
      {{"--no-shade", "--depth", "8", "--grey", "--rle"},
       false,
       8,
       true,
       M::kFloydSteinberg,
       0,
       rle},
      {{"--no-shade", "--depth", "8", "--dither", "none", "--top-down"},
       false,
       8,
       false,
       M::kNearest,
       0,
       topDown},
      {{"--no-shade", "--depth", "16", "--555"},
       false,
       16,
       false,
       M::kNearest,
       0,
       Saved(false, false, false, true)},
      {{"--no-shade", "--depth", "32", "--v5", "--top-down"},
       false,
       32,
       false,
       M::kNearest,
       0,
       Saved(true, false, true, false)},
      {{"--depth", "1"}, true, 1, false, M::kFloydSteinberg, 0, plain},
      {{"--depth", "8", "--dither", "bayer", "--top-down"}, true, 8, false, M::kBayer8, 0, topDown},
      {{"--depth", "16", "--v5"}, true, 16, false, M::kNearest, 0, v5},
      {{"--no-shade", "--fit", "40", "--depth", "1"},
       false,
       1,
       false,
       M::kFloydSteinberg,
       40,
       plain},
      {{"--no-shade", "--fit", "17", "--depth", "8", "--dither", "atkinson", "--top-down"},
       false,
       8,
       false,
       M::kAtkinson,
       17,
       topDown},
      {{"--fit", "64", "--depth", "4", "--rle"}, true, 4, false, M::kFloydSteinberg, 64, rle},
      {{"--fit", "30"}, true, 24, false, M::kNearest, 30, plain},
  };
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += word + " ";
  return text;
}

TEST(Bmp2bwFormsTest, EveryFormIsTheModulesStepsForEveryFile) {
  for (const char* folder : {"bmpsuite/g", "bmpsuite/q", "bmpsuite/b", "variants"}) {
    std::vector<std::string> inputs;
    for (const auto& entry : fs::directory_iterator(DataFile(folder))) {
      if (entry.path().extension() == ".bmp") inputs.push_back(entry.path().string());
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    for (const Form& form : Forms()) {
      SCOPED_TRACE(std::string(folder) + ": " + Joined(form.options));
      ScratchDirectory out;
      Bmp2bwRun run;
      run.arguments = form.options;
      run.arguments.insert(run.arguments.end(), {"-q", "-o", out.Path()});
      run.arguments.insert(run.arguments.end(), inputs.begin(), inputs.end());
      const Bmp2bwResult result = RunBmp2bw(run);
      bool allConverted = true;
      for (const std::string& input : inputs) {
        const std::string name = fs::path(input).filename().string();
        const Bytes expected = ModuleOutput(ReadFileBytes(input), form);
        allConverted = allConverted && !expected.empty();
        ASSERT_EQ(FileExists(out.File(name)), !expected.empty()) << name << "\n" << result.err;
        if (!expected.empty()) {
          EXPECT_TRUE(ReadFileBytes(out.File(name)) == expected) << name;
        }
      }
      EXPECT_EQ(result.exitCode, allConverted ? 0 : 1) << result.err;
    }
  }
}

}  // namespace
}  // namespace bwshade::test

#endif  // BWSHADE_BMP2BW_PATH
