// bmp2bw's output choices over the BMP Suite and the variant fixtures: for every file the common
// variants read in full, each depth, table, dithering method, size and file form comes out as the
// module's own steps make it (load, Rescale 'F', ApplyBWShade, ChangeBitDepth, Dither, save);
// every other file fails the batch and has no output.
#ifdef BWSHADE_BMP2BW_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp2bw_references.h"
#include "bmp2bw_runner.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

namespace bwshade::test {
namespace {

namespace fs = std::filesystem;

// Pairs the words given on the command line with the steps WholeImageOutput takes to build the
// expected bytes. Nothing derives one from the other, so a changed option needs its steps changed
// by hand.
struct Form {
  std::vector<std::string> options;
  OutputSteps steps;
};

// Names the four flags by position, so that Saved(true, false, true, false) asks for a V5 header
// and top-down rows.
BmpSaveOptions Saved(bool v5Header, bool runLength, bool topDown, bool rgb555) {
  BmpSaveOptions options;
  options.v5Header = v5Header;
  options.runLength = runLength;
  options.topDown = topDown;
  options.rgb555 = rgb555;
  return options;
}

// Covers each depth but 24 without shading first, then with it, then with a rescale; the last row
// names no depth and expects 24 bits.
std::vector<Form> Forms() {
  const BmpSaveOptions plain;
  const BmpSaveOptions v5 = Saved(true, false, false, false);
  const BmpSaveOptions rle = Saved(false, true, false, false);
  const BmpSaveOptions topDown = Saved(false, false, true, false);
  using M = DitherMethod;
  // The steps are filled by position: keepPartial, fit, shade, depth, grey, method, save. {false,
  // 40, false, 1, ...} thus means fit to 40, no shading, 1 bit. Rows without --dither expect
  // Floyd-Steinberg at 1, 4 and 8 bits and kNearest at 16, 24 and 32. A field added in the middle
  // of OutputSteps would shift these values.
  return {
      {{"--no-shade", "--depth", "1"}, {false, 0, false, 1, false, M::kFloydSteinberg, plain}},
      {{"--no-shade", "--depth", "1", "--dither", "atkinson"},
       {false, 0, false, 1, false, M::kAtkinson, plain}},
      {{"--no-shade", "--depth", "1", "--dither=bayer", "--top-down"},
       {false, 0, false, 1, false, M::kBayer8, topDown}},
      {{"--no-shade", "--depth", "1", "--dither", "none"},
       {false, 0, false, 1, false, M::kNearest, plain}},
      {{"--no-shade", "--depth", "4", "--grey", "--top-down"},
       {false, 0, false, 4, true, M::kFloydSteinberg, topDown}},
      {{"--no-shade", "--depth", "4", "--dither", "bayer", "--rle"},
       {false, 0, false, 4, false, M::kBayer8, rle}},
      {{"--no-shade", "--depth", "8", "--dither", "atkinson", "--v5"},
       {false, 0, false, 8, false, M::kAtkinson, v5}},
      {{"--no-shade", "--depth", "8", "--grey", "--rle"},
       {false, 0, false, 8, true, M::kFloydSteinberg, rle}},
      {{"--no-shade", "--depth", "8", "--dither", "none", "--top-down"},
       {false, 0, false, 8, false, M::kNearest, topDown}},
      {{"--no-shade", "--depth", "16", "--555"},
       {false, 0, false, 16, false, M::kNearest, Saved(false, false, false, true)}},
      {{"--no-shade", "--depth", "32", "--v5", "--top-down"},
       {false, 0, false, 32, false, M::kNearest, Saved(true, false, true, false)}},
      {{"--depth", "1"}, {false, 0, true, 1, false, M::kFloydSteinberg, plain}},
      {{"--depth", "8", "--dither", "bayer", "--top-down"},
       {false, 0, true, 8, false, M::kBayer8, topDown}},
      {{"--depth", "16", "--v5"}, {false, 0, true, 16, false, M::kNearest, v5}},
      {{"--no-shade", "--fit", "40", "--depth", "1"},
       {false, 40, false, 1, false, M::kFloydSteinberg, plain}},
      {{"--no-shade", "--fit", "17", "--depth", "8", "--dither", "atkinson", "--top-down"},
       {false, 17, false, 8, false, M::kAtkinson, topDown}},
      {{"--fit", "64", "--depth", "4", "--rle"},
       {false, 64, true, 4, false, M::kFloydSteinberg, rle}},
      {{"--fit", "30"}, {false, 30, true, 24, false, M::kNearest, plain}},
  };
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += word + " ";
  return text;
}

// Runs bmp2bw once for each folder and form, 4 times 18 runs, with all of a folder's pictures in
// one batch.
TEST(Bmp2bwFormsTest, EveryFormIsTheModulesStepsForEveryFile) {
  for (const char* folder : {"bmpsuite/g", "bmpsuite/q", "bmpsuite/b", "variants"}) {
    std::vector<std::string> inputs;
    for (const auto& entry : fs::directory_iterator(DataFile(folder))) {
      if (entry.path().extension() == ".bmp") inputs.push_back(entry.path().string());
    }
    // The directory iterator gives no fixed order; sorting keeps the command line the same from
    // run to run.
    std::sort(inputs.begin(), inputs.end());
    // Without inputs the loops below would pass having compared nothing.
    ASSERT_FALSE(inputs.empty());
    for (const Form& form : Forms()) {
      SCOPED_TRACE(std::string(folder) + ": " + Joined(form.options));
      // A new directory for each form, so that a file found in it can only come from this run.
      ScratchDirectory out;
      Bmp2bwRun run;
      run.arguments = form.options;
      run.arguments.insert(run.arguments.end(), {"-q", "-o", out.Path()});
      run.arguments.insert(run.arguments.end(), inputs.begin(), inputs.end());
      const Bmp2bwResult result = RunBmp2bw(run);
      bool allConverted = true;
      for (const std::string& input : inputs) {
        const std::string name = fs::path(input).filename().string();
        const Bytes expected = WholeImageOutput(ReadFileBytes(input), form.steps);
        allConverted = allConverted && !expected.empty();
        // Stops the test on a mismatch, since the comparison below needs the file to be there. The
        // batch names each output after its input.
        ASSERT_EQ(FileExists(out.File(name)), !expected.empty()) << name << "\n" << result.err;
        if (!expected.empty()) {
          EXPECT_TRUE(ReadFileBytes(out.File(name)) == expected) << name;
        }
      }
      // A single refused input makes the whole batch exit with 1, though the other files are still
      // converted.
      EXPECT_EQ(result.exitCode, allConverted ? 0 : 1) << result.err;
    }
  }
}

TEST(Bmp2bwFormsTest, KeptPartialPicturesAreFormedAsTheLoadLeavesThem) {
  const Bytes whole = ReadFileBytes(DataFile("bmpsuite/g/rgb24.bmp"));
  // Needs a file of at least 20000 bytes, and one longer than that for the picture to be cut
  // short.
  const Bytes cut(whole.begin(), whole.begin() + 20000);
  Bytes topDown = cut;
  // Offset 22 holds the height, after 14 bytes of file header and 8 of the info header. Negating
  // it, for example 64 to -64, marks the rows as stored from the top down, so the missing ones are
  // at the bottom instead of the top.
  Put32(topDown, 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(Get32(cut, 22))));
  ScratchDirectory work;
  for (const Form& form : Forms()) {
    // Pointers let the trace line below tell the two inputs apart by address, without comparing
    // their bytes.
    for (const Bytes* input : std::vector<const Bytes*>{&cut, &topDown}) {
      SCOPED_TRACE(Joined(form.options) + (input == &cut ? " bottom-up" : " top-down"));
      const std::string in = work.Write("in.bmp", *input);
      std::vector<std::string> arguments = form.options;
      arguments.insert(arguments.end(), {"--keep-partial", in, work.File("out.bmp")});
      const Bmp2bwResult result = RunBmp2bw(arguments);
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_NE(result.err.find("picture cut short"), std::string::npos) << result.err;
      OutputSteps steps = form.steps;
      // Set on a copy of the form's steps to match --keep-partial; without it WholeImageOutput
      // returns nothing for a cut picture.
      steps.keepPartial = true;
      const Bytes expected = WholeImageOutput(*input, steps);
      ASSERT_FALSE(expected.empty());
      EXPECT_TRUE(ReadFileBytes(work.File("out.bmp")) == expected);
    }
  }
}

}  // namespace
}  // namespace bwshade::test

#endif  // BWSHADE_BMP2BW_PATH
