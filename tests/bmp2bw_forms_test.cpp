// bmp2bw's output choices over the BMP Suite and the variant fixtures: for every file the common
// variants read in full, each depth, table, dithering method, size and file form comes out as the
// module's own steps make it (load, Rescale 'F', ApplyBWShade, ChangeBitDepth, Dither, save);
// every other file fails the batch and has no output.
#ifdef BWSHADE_BMP2BW_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bmp2bw_references.h"
#include "bmp2bw_runner.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

namespace bwshade::test {
namespace {

namespace fs = std::filesystem;

// The module's steps, set one by one from OutputSteps' defaults (shade, 24 bits, nearest
// colours, the plain file form).
class Steps {
 public:
  // Each setter returns the object itself, so a row can chain calls on a temporary Steps(). The
  // temporary lives until the end of the full expression, long enough for Options to copy its
  // steps.
  Steps& NoShade() {
    steps.shade = false;
    return *this;
  }
  // Only width is set: under kLongerSide it carries the longer side, whichever side of the picture
  // that is, and height keeps its default.
  Steps& Fit(int longerSide) {
    steps.geometry.fit = PictureFit::kLongerSide;
    steps.geometry.width = longerSide;
    return *this;
  }
  // Writes the same fit and width fields as Fit, so the later of the two calls would win; a row
  // uses one or the other. The default kPad matches "--fit WxH" without --crop, and rows with
  // --crop pass kCrop.
  Steps& Box(int width, int height, PictureFit fit = PictureFit::kPad) {
    steps.geometry.fit = fit;
    steps.geometry.width = width;
    steps.geometry.height = height;
    return *this;
  }
  // Counts clockwise turns of 90 degrees, so "--rotate 270" is Turns(3).
  Steps& Turns(int quarterTurns) {
    steps.geometry.quarterTurns = quarterTurns;
    return *this;
  }
  Steps& Filter(ResampleFilter filter) {
    steps.geometry.filter = filter;
    return *this;
  }
  // The pixel is given blue first, the reverse of the option's RRGGBB: "ff8000" is Pixel{0x00,
  // 0x80, 0xff, 255}.
  Steps& Background(Pixel background) {
    steps.geometry.background = background;
    return *this;
  }
  // A row states the depth even where its options leave it to the palette: the 7-colour list goes
  // with Depth(4), as 2 bits hold only 4 colours, and a 2-colour list with Depth(1).
  Steps& Depth(int depth) {
    steps.depth = depth;
    return *this;
  }
  Steps& Grey() {
    steps.grey = true;
    return *this;
  }
  Steps& Palette(std::vector<Pixel> colours) {
    steps.palette = std::move(colours);
    return *this;
  }
  // Every row names its method, because the tool's default hangs on the depth: without --dither
  // the rows of 1, 2, 4 and 8 bits expect kFloydSteinberg, those of 16, 24 and 32 bits kNearest.
  // "--dither none" is kNearestLuma, not kNearest.
  Steps& Dither(DitherMethod method) {
    steps.method = method;
    return *this;
  }
  Steps& Gamma(double gamma) {
    steps.gamma = gamma;
    return *this;
  }
  Steps& Linear() {
    steps.linear = true;
    return *this;
  }
  // bmp2bw writes a 124-byte 32-bit file opaque where its input holds no alpha.
  Steps& V5Header() {
    steps.save.v5Header = true;
    // Set along with the header whatever the depth, so the 8-bit and 16-bit rows with --v5 carry
    // it too.
    steps.opaqueWithoutAlpha = true;
    return *this;
  }
  Steps& RunLength() {
    steps.save.runLength = true;
    return *this;
  }
  Steps& TopDown() {
    steps.save.topDown = true;
    return *this;
  }
  Steps& Rgb555() {
    steps.save.rgb555 = true;
    return *this;
  }
  const OutputSteps& Made() const { return steps; }

 private:
  OutputSteps steps;
};

// bmp2bw's options and the module's steps that must give its bytes.
struct Form {
  // Holds only the options that choose the form; each test appends the paths and its own switches.
  std::vector<std::string> options;
  OutputSteps steps;
};

// Copies the steps out of the chained temporary, so the Form keeps no reference to it.
Form Options(std::vector<std::string> options, const Steps& steps) {
  return {std::move(options), steps.Made()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Form's namespace.
// Without it a failing test would show its parameter as a dump of raw bytes.
void PrintTo(const Form& form, std::ostream* out) {
  for (const std::string& option : form.options) *out << option << " ";
}

// The options as a test name: "--no-shade --depth 1" is no_shade_depth_1.
std::string FormName(const testing::TestParamInfo<Form>& info) {
  // GoogleTest takes only letters, digits and underscores here and needs each name to be unique,
  // so two rows must differ in more than punctuation: "--dither=bayer" and "--dither bayer" both
  // give dither_bayer.
  std::string name;
  for (const std::string& option : info.param.options) {
    for (const char c : option) {
      // The cast is needed because std::isalnum is undefined for a negative char.
      if (std::isalnum(static_cast<unsigned char>(c))) {
        name += c;
      } else if (!name.empty() && name.back() != '_') {
        // A run of other characters gives a single underscore, and none at the start of the name:
        // "--gamma" with "1.8" becomes gamma_1_8.
        name += '_';
      }
    }
    if (!name.empty() && name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// A 7-colour e-paper panel's colours in its index order, as --palette takes them.
const char kPanelList[] = "000000,ffffff,00ff00,0000ff,ff0000,ffff00,ff8000";
// The same colours as kPanelList, place by place, with blue first: entry 3, "0000ff", is {255, 0,
// 0, 0}. A change to one list needs the same change at the same place in the other, since a
// colour's place is its index.
std::vector<Pixel> PanelColours() {
  return {{0, 0, 0, 0},   {255, 255, 255, 0}, {0, 255, 0, 0},  {255, 0, 0, 0},
          {0, 0, 255, 0}, {0, 255, 255, 0},   {0, 128, 255, 0}};
}

std::vector<Form> Forms() {
  using M = DitherMethod;
  // Each row pairs a command line with steps written out by hand, so the reading of the options is
  // tested along with the pixels. A row without --no-shade keeps the shade, and one without
  // --depth or --palette stays at 24 bits.
  return {
      Options({"--no-shade", "--depth", "1"},
              Steps().NoShade().Depth(1).Dither(M::kFloydSteinberg)),
      Options({"--no-shade", "--depth", "1", "--dither", "atkinson"},
              Steps().NoShade().Depth(1).Dither(M::kAtkinson)),
      Options({"--no-shade", "--depth", "1", "--dither=bayer", "--top-down"},
              Steps().NoShade().Depth(1).Dither(M::kBayer8).TopDown()),
      Options({"--no-shade", "--depth", "1", "--dither", "none"},
              Steps().NoShade().Depth(1).Dither(M::kNearestLuma)),
      Options({"--no-shade", "--depth", "4", "--grey", "--top-down"},
              Steps().NoShade().Depth(4).Grey().Dither(M::kFloydSteinberg).TopDown()),
      Options({"--no-shade", "--depth", "4", "--dither", "bayer", "--rle"},
              Steps().NoShade().Depth(4).Dither(M::kBayer8).RunLength()),
      Options({"--no-shade", "--depth", "8", "--dither", "atkinson", "--v5"},
              Steps().NoShade().Depth(8).Dither(M::kAtkinson).V5Header()),
      Options({"--no-shade", "--depth", "8", "--grey", "--rle"},
              Steps().NoShade().Depth(8).Grey().Dither(M::kFloydSteinberg).RunLength()),
      Options({"--no-shade", "--depth", "8", "--dither", "none", "--top-down"},
              Steps().NoShade().Depth(8).Dither(M::kNearestLuma).TopDown()),
      Options({"--no-shade", "--depth", "8", "--grey", "--dither", "none"},
              Steps().NoShade().Depth(8).Grey().Dither(M::kNearestLuma)),
      Options({"--no-shade", "--depth", "2"},
              Steps().NoShade().Depth(2).Dither(M::kFloydSteinberg)),
      Options({"--depth", "2", "--dither", "bayer", "--top-down"},
              Steps().Depth(2).Dither(M::kBayer8).TopDown()),
      Options({"--no-shade", "--depth", "2", "--palette", "000000,ffffff,ff0000"},
              Steps()
                  .NoShade()
                  .Depth(2)
                  .Palette({{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}})
                  .Dither(M::kFloydSteinberg)),
      Options({"--no-shade", "--palette", kPanelList},
              Steps().NoShade().Depth(4).Palette(PanelColours()).Dither(M::kFloydSteinberg)),
      Options({"--no-shade", "--palette", kPanelList, "--dither", "blue-noise", "--linear"},
              Steps().NoShade().Depth(4).Palette(PanelColours()).Dither(M::kBlueNoise).Linear()),
      Options({"--no-shade", "--depth", "8", "--palette", kPanelList, "--dither", "jarvis",
               "--gamma", "1.8", "--rle"},
              Steps()
                  .NoShade()
                  .Depth(8)
                  .Palette(PanelColours())
                  .Dither(M::kJarvis)
                  .Gamma(1.8)
                  .RunLength()),
      Options({"--no-shade", "--palette", "000000,ffffff", "--dither", "sierra"},
              Steps()
                  .NoShade()
                  .Depth(1)
                  .Palette({{0, 0, 0, 0}, {255, 255, 255, 0}})
                  .Dither(M::kSierra)),
      Options({"--no-shade", "--depth", "4", "--grey", "--dither", "stucki", "--gamma", "0.5",
               "--linear", "--top-down"},
              Steps().NoShade().Depth(4).Grey().Dither(M::kStucki).Gamma(0.5).Linear().TopDown()),
      Options({"--no-shade", "--depth", "8", "--dither", "burkes"},
              Steps().NoShade().Depth(8).Dither(M::kBurkes)),
      Options({"--no-shade", "--depth", "4", "--dither", "sierra2", "--top-down"},
              Steps().NoShade().Depth(4).Dither(M::kSierra2).TopDown()),
      Options({"--no-shade", "--depth", "1", "--dither", "sierra-lite", "--linear"},
              Steps().NoShade().Depth(1).Dither(M::kSierraLite).Linear()),
      Options({"--depth", "1", "--dither", "blue-noise", "--gamma", "2.2"},
              Steps().Depth(1).Dither(M::kBlueNoise).Gamma(2.2)),
      Options({"--no-shade", "--depth", "32", "--v5"},
              Steps().NoShade().Depth(32).Dither(M::kNearest).V5Header()),
      Options({"--no-shade", "--depth", "16", "--555"},
              Steps().NoShade().Depth(16).Dither(M::kNearest).Rgb555()),
      Options({"--no-shade", "--depth", "32", "--v5", "--top-down"},
              Steps().NoShade().Depth(32).Dither(M::kNearest).V5Header().TopDown()),
      Options({"--depth", "1"}, Steps().Depth(1).Dither(M::kFloydSteinberg)),
      Options({"--depth", "8", "--dither", "bayer", "--top-down"},
              Steps().Depth(8).Dither(M::kBayer8).TopDown()),
      Options({"--depth", "16", "--v5"}, Steps().Depth(16).Dither(M::kNearest).V5Header()),
      Options({"--no-shade", "--fit", "40", "--depth", "1"},
              Steps().NoShade().Fit(40).Depth(1).Dither(M::kFloydSteinberg)),
      Options({"--no-shade", "--fit", "17", "--depth", "8", "--dither", "atkinson", "--top-down"},
              Steps().NoShade().Fit(17).Depth(8).Dither(M::kAtkinson).TopDown()),
      Options({"--fit", "64", "--depth", "4", "--rle"},
              Steps().Fit(64).Depth(4).Dither(M::kFloydSteinberg).RunLength()),
      Options({"--fit", "30"}, Steps().Fit(30).Dither(M::kNearest)),
      Options({"--no-shade", "--fit", "48x20", "--depth", "1"},
              Steps().NoShade().Box(48, 20).Depth(1).Dither(M::kFloydSteinberg)),
      Options({"--fit", "20x48", "--background", "ff8000", "--filter", "box", "--top-down"},
              Steps()
                  .Box(20, 48)
                  .Background(Pixel{0x00, 0x80, 0xff, 255})
                  .Filter(ResampleFilter::kBox)
                  .Dither(M::kNearest)
                  .TopDown()),
      Options({"--no-shade", "--fit", "30x30", "--crop", "--depth", "8", "--dither", "atkinson"},
              Steps().NoShade().Box(30, 30, PictureFit::kCrop).Depth(8).Dither(M::kAtkinson)),
      Options({"--rotate", "90", "--fit", "40x24", "--depth", "4", "--rle"},
              Steps().Turns(1).Box(40, 24).Depth(4).Dither(M::kFloydSteinberg).RunLength()),
      Options({"--no-shade", "--rotate", "180", "--depth", "1", "--dither", "atkinson"},
              Steps().NoShade().Turns(2).Depth(1).Dither(M::kAtkinson)),
      Options({"--no-shade", "--rotate", "180", "--top-down"},
              Steps().NoShade().Turns(2).Dither(M::kNearest).TopDown()),
      Options({"--rotate", "270", "--fit", "25", "--filter", "catmull-rom", "--depth", "8"},
              Steps()
                  .Turns(3)
                  .Fit(25)
                  .Filter(ResampleFilter::kCatmullRom)
                  .Depth(8)
                  .Dither(M::kFloydSteinberg)),
      Options({"--no-shade", "--fit", "60x8", "--crop", "--filter", "triangle", "--depth", "1",
               "--dither", "bayer"},
              Steps()
                  .NoShade()
                  .Box(60, 8, PictureFit::kCrop)
                  .Filter(ResampleFilter::kTriangle)
                  .Depth(1)
                  .Dither(M::kBayer8)),
  };
}

class Bmp2bwFormsTest : public testing::TestWithParam<Form> {};

TEST_P(Bmp2bwFormsTest, IsTheModulesStepsForEveryFile) {
  for (const char* folder : {"bmpsuite/g", "bmpsuite/q", "bmpsuite/b", "variants"}) {
    SCOPED_TRACE(folder);
    std::vector<std::string> inputs;
    for (const auto& entry : fs::directory_iterator(DataFile(folder))) {
      if (entry.path().extension() == ".bmp") inputs.push_back(entry.path().string());
    }
    // The directory iterator promises no order; sorting gives the same command line on every run.
    std::sort(inputs.begin(), inputs.end());
    // Without this a folder holding no .bmp files would pass with nothing compared.
    ASSERT_FALSE(inputs.empty());
    // A new directory for each folder keeps an output of one folder from passing as that of a
    // same-named input in the next.
    ScratchDirectory out;
    Bmp2bwRun run;
    run.arguments = GetParam().options;
    run.arguments.insert(run.arguments.end(), {"-q", "-o", out.Path()});
    run.arguments.insert(run.arguments.end(), inputs.begin(), inputs.end());
    const Bmp2bwResult result = RunBmp2bw(run);
    bool allConverted = true;
    for (const std::string& input : inputs) {
      const std::string name = fs::path(input).filename().string();
      // An empty result stands for a file that must not be converted. It decides both whether an
      // output has to exist and which exit code the batch has to give.
      const Bytes expected = WholeImageOutput(ReadFileBytes(input), GetParam().steps);
      allConverted = allConverted && !expected.empty();
      // Equality catches a forbidden output as well as a missing one. As an assertion it ends the
      // test at the first such file, before any bytes are read for comparison.
      ASSERT_EQ(FileExists(out.File(name)), !expected.empty()) << name << "\n" << result.err;
      if (!expected.empty()) {
        // Comparing inside EXPECT_TRUE makes a mismatch print the file's name rather than the
        // bytes of two pictures.
        EXPECT_TRUE(ReadFileBytes(out.File(name)) == expected) << name;
      }
    }
    // One failed file is enough for exit code 1, even though the other files of the batch still
    // have to be written.
    EXPECT_EQ(result.exitCode, allConverted ? 0 : 1) << result.err;
  }
}

TEST_P(Bmp2bwFormsTest, FormsKeptPartialPicturesAsTheLoadLeavesThem) {
  const Bytes whole = ReadFileBytes(DataFile("bmpsuite/g/rgb24.bmp"));
  // The picture has to be longer than 20000 bytes, so that the cut falls inside its pixel rows and
  // leaves the headers whole.
  const Bytes cut(whole.begin(), whole.begin() + 20000);
  Bytes topDown = cut;
  // Offset 22 is the info header's height: 14 bytes of file header plus 8. Negating it declares
  // the rows stored from the top, so a height of 64 would become 0xffffffc0. The pixel bytes stay
  // as they are, so the same cut loses the bottom rows here and the top rows in the other file.
  Put32(topDown, 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(Get32(cut, 22))));
  ScratchDirectory work;
  // Pointers rather than copies, so that the trace line can tell the two pictures apart by
  // address.
  for (const Bytes* input : std::vector<const Bytes*>{&cut, &topDown}) {
    SCOPED_TRACE(input == &cut ? "bottom-up" : "top-down");
    const std::string in = work.Write("in.bmp", *input);
    std::vector<std::string> arguments = GetParam().options;
    arguments.insert(arguments.end(), {"--keep-partial", in, work.File("out.bmp")});
    const Bmp2bwResult result = RunBmp2bw(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A kept partial picture counts as a success, but the user must still be told of it.
    EXPECT_NE(result.err.find("picture cut short"), std::string::npos) << result.err;
    OutputSteps steps = GetParam().steps;
    // Set on a copy, as the parameter is const and shared by the form's other test.
    steps.keepPartial = true;
    const Bytes expected = WholeImageOutput(*input, steps);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(ReadFileBytes(work.File("out.bmp")) == expected);
  }
}

// FormName supplies the last part of each test's name, as in
// OutputChoices/Bmp2bwFormsTest.IsTheModulesStepsForEveryFile/no_shade_depth_1.
INSTANTIATE_TEST_SUITE_P(OutputChoices, Bmp2bwFormsTest, testing::ValuesIn(Forms()), FormName);

}  // namespace
}  // namespace bwshade::test

#endif  // BWSHADE_BMP2BW_PATH
