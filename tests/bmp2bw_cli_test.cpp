// The bmp2bw host as a user meets it: help and usage errors, one clear line for an input it
// cannot convert (and no file written), single and batch conversions equal to the library's.
#ifdef BWSHADE_BMP2BW_PATH

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bwshade/bwshade.h"
#include "bwshade/image.h"
#include "support/bmp_builder.h"

// Runs the bmp2bw program as a child process and checks its exit code, its two output streams and
// the files it leaves. Tests build small BMPs in memory, write them to the fixture's work
// directory, call Run and compare the results with expected text, with LibraryOutput or with a
// table of Pillow's sizes. Exit code 0 stands for success, 1 for a picture that could not be
// converted and 2 for a usage error. Captured streams and reference conversions have directories
// of their own, so that the work directory shows only what a test or bmp2bw put there.
extern char** environ;

namespace bwshade {
namespace {

using test::BmpFields;
using test::BuildBmp;
using test::Bytes;

// One finished run: the exit code and all the text of both streams. An exitCode of -1 means that
// the program did not start or did not exit by itself.
struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Counts newlines, so a last line without one is not counted: "a\nb" gives 1. Expecting 1
// therefore also asks for the closing newline.
std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

BmpFields Picture24() {
  BmpFields fields;
  fields.biWidth = 3;
  fields.biHeight = 2;
  // Three pixels take 9 bytes, so each row ends in 3 bytes of padding to reach 12; two rows make
  // the 24 bytes here.
  fields.pixels = {0,   255, 0,   9,   9,   9,   200, 200, 200, 0, 0, 0,
                   129, 129, 129, 128, 128, 128, 0,   255, 255, 0, 0, 0};
  return fields;
}

BmpFields Picture32() {
  BmpFields fields;
  fields.biBitCount = 32;
  fields.biWidth = 2;
  fields.biHeight = 2;
  // Two pixels of 4 bytes fill a row of 8, so no padding is needed. The fourth bytes 4, 6, 7 and
  // 11 are not zero, so the input is not just a 24-bit picture with blank fillers.
  fields.pixels = {1, 2, 3, 4, 250, 250, 250, 6, 200, 200, 200, 7, 8, 9, 10, 11};
  return fields;
}

class Bmp2bwTest : public ::testing::Test {
 protected:
  // Runs bmp2bw with arguments, its output streams going to files outside the work directory.
  Outcome Run(const std::vector<std::string>& arguments) {
    const std::string outPath = streams.File("stdout");
    const std::string errPath = streams.File("stderr");
    std::vector<std::string> words = {BWSHADE_BMP2BW_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not grow or change from here until the
    // spawn.
    for (std::string& word : words) argv.push_back(word.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened in the child alone, so the test's own output stays where it
    // was. O_TRUNC clears the text of an earlier run in the same test.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order of the checks matters: after a failed spawn child may still be 0, and waitpid
    // would take that for any child of the process group. A child killed by a signal fails at
    // WIFEXITED.
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
      ADD_FAILURE() << "bmp2bw did not run to an exit";
      return {-1, "", ""};
    }
    return {WEXITSTATUS(status), AsText(test::ReadFileBytes(outPath)),
            AsText(test::ReadFileBytes(errPath))};
  }

  // What the library itself writes for input, converted in a directory of its own.
  Bytes LibraryOutput(const Bytes& input) {
    const std::string in = reference.Write("in.bmp", input);
    const std::string out = reference.File("out.bmp");
    // The library call takes wide paths. Each char is widened by itself, which suits scratch paths
    // of plain ASCII.
    BMP2BWShade(std::wstring(in.begin(), in.end()).c_str(),
                std::wstring(out.begin(), out.end()).c_str());
    return test::ReadFileBytes(out);
  }

  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    // Lists the top level only, subdirectories by name. The iterator's order is unspecified, hence
    // the sort before names are compared.
    for (const auto& entry : std::filesystem::directory_iterator(work.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // What a failed conversion must look like: exit code 1, nothing on standard output and a single
  // line on standard error that holds both the subject, usually a path, and the reason.
  void ExpectOneComplaint(const Outcome& outcome, const std::string& subject,
                          const std::string& reason) {
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(LineCount(outcome.err), 1u) << outcome.err;
    EXPECT_NE(outcome.err.find(subject), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(reason), std::string::npos) << outcome.err;
  }

  // Three directories, so that neither captured streams nor reference files turn up in WorkFiles
  // or collide with a test's in.bmp and out.bmp.
  test::ScratchDirectory work;
  test::ScratchDirectory streams;
  test::ScratchDirectory reference;
};

TEST_F(Bmp2bwTest, HelpGoesToStandardOutputAndSucceeds) {
  for (const char* option : {"--help", "-h"}) {
    const Outcome outcome = Run({option});
    EXPECT_EQ(outcome.exitCode, 0) << option;
    // rfind with position 0 can match only at the start, so this tests a prefix without searching
    // the rest.
    EXPECT_EQ(outcome.out.rfind("Usage: bmp2bw", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find("-o"), std::string::npos);
    EXPECT_EQ(outcome.err, "") << option;
  }
}

TEST_F(Bmp2bwTest, VersionGoesToStandardOutputAndSucceeds) {
  const Outcome outcome = Run({"--version"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out.rfind("bmp2bw ", 0), 0u) << outcome.out;
  EXPECT_EQ(LineCount(outcome.out), 1u);
  EXPECT_EQ(outcome.err, "");
}

TEST_F(Bmp2bwTest, DoubleDashEndsTheOptions) {
  const Bytes input = BuildBmp(Picture24());
  work.Write("-in.bmp", input);
  const std::string directory = work.Path();
  // Relative names that begin with a dash, so only "--" keeps them from being options.
  const std::string in = "-in.bmp";
  const std::string out = "--help";
  const std::string cwd = std::filesystem::current_path().string();
  // The child inherits this directory, which makes the bare names resolve there. The program's
  // path and the scratch paths have to be absolute for Run to work from here.
  std::filesystem::current_path(directory);
  const Outcome outcome = Run({"--", in, out});
  // Put back before the first check, so that a failure cannot leave later tests in the scratch
  // directory.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(test::ReadFileBytes(work.File("--help")), LibraryOutput(input));
}

TEST_F(Bmp2bwTest, UsageErrorsExitWithTwoAndAHint) {
  // No arguments, unknown options, one name or three without -o, -o without a directory, and -o
  // with a directory but no input.
  const std::vector<std::vector<std::string>> mistakes = {
      {},
      {"--frobnicate", "a.bmp", "b.bmp"},
      {"-x"},
      {"only.bmp"},
      {"a.bmp", "b.bmp", "c.bmp"},
      {"-o"},
      {"-o", work.Path()},
  };
  for (const auto& arguments : mistakes) {
    const Outcome outcome = Run(arguments);
    // The empty list has no first argument to show, so it gets a label of its own.
    const std::string shown = arguments.empty() ? "(none)" : arguments[0];
    EXPECT_EQ(outcome.exitCode, 2) << shown;
    EXPECT_EQ(outcome.out, "") << shown;
    EXPECT_NE(outcome.err.find("bmp2bw --help"), std::string::npos) << outcome.err;
  }
  EXPECT_NE(Run({"--frobnicate", "a", "b"}).err.find("--frobnicate"), std::string::npos);
  // The last mistake names the work directory as its output, so this also shows that nothing was
  // put into it.
  EXPECT_TRUE(WorkFiles().empty());
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST_F(Bmp2bwTest, OutputChoicesThatMeanNothingAreUsageErrorsThatTouchNoFile) {
  const std::string in = work.Write("in.bmp", BuildBmp(Picture24()));
  // Three bytes that are no picture stand in the output's place, so that any write to it would
  // show at the end.
  const std::string out = work.Write("out.bmp", {1, 2, 3});
  struct Case {
    std::vector<std::string> options;
    // Compared as the start of the message after "bmp2bw: ", so a text may stop early, as "a
    // palette holds 2" does.
    std::string complaint;
  };
  // Palette files live apart from work, whose listing must still be just in.bmp and out.bmp at the
  // end.
  test::ScratchDirectory palettes;
  const std::string badLine =
      palettes.Write("bad.txt", TextBytes("# panel\n000000\nffffff\nred\n"));
  const std::string badGimp =
      palettes.Write("bad.gpl", TextBytes("GIMP Palette\nName: x\n0 0 0 black\n256 0 0 red\n"));
  const std::string oneColour = palettes.Write("one.txt", TextBytes("#000000\n"));
  std::string tooMany = "000000";
  // One black and 256 whites make 257 colours, one more than an 8-bit index can tell apart.
  for (int k = 1; k < 257; ++k) tooMany += ",ffffff";
  const std::string dither = "option --dither needs --depth 1, 2, 4 or 8 or --palette";
  const std::string linear = "option --linear needs --depth 1, 2, 4 or 8 or --palette";
  // Many rows sit just past a limit. 1e1 equals 10, which is in range, so it is the notation that
  // is refused. 20000x20000 is 400000000 pixels against 268435456, and 20x6 is 120 against 100.
  // 67108864x1 is well below the pixel limit, so its width is what fails. A palette value of hex
  // digits and commas is answered as a colour list, while the g in fffffg makes it a file name.
  const Case cases[] = {
      {{"--dither", "fs"}, dither},
      {{"--depth", "24", "--dither", "bayer"}, dither},
      {{"--gamma", "2", "--dither", "jarvis"}, dither},
      {{"--linear"}, linear},
      {{"--depth", "16", "--linear"}, linear},
      {{"--depth", "32", "--v5", "--linear"}, linear},
      {{"--gamma", "0"}, "0 is not a gamma from 0.1 to 10"},
      {{"--gamma", "0.09"}, "0.09 is not a gamma from 0.1 to 10"},
      {{"--gamma=10.5"}, "10.5 is not a gamma from 0.1 to 10"},
      {{"--gamma", "1e1"}, "1e1 is not a gamma from 0.1 to 10"},
      {{"--gamma", "-2"}, "-2 is not a gamma from 0.1 to 10"},
      {{"--gamma", "1.2.3"}, "1.2.3 is not a gamma from 0.1 to 10"},
      {{"--palette", "00000,ffffff"}, "--palette 00000,ffffff: colour 1: \"00000\" is not RRGGBB"},
      {{"--palette", "000000,fffffg"},
       "--palette 000000,fffffg: cannot read the palette file 000000,fffffg"},
      {{"--palette", "000000,"}, "--palette 000000,: colour 2: \"\" is not RRGGBB"},
      {{"--palette", tooMany}, "--palette " + tooMany + ": 257 colours, where a palette holds 2"},
      {{"--palette", badLine}, "--palette " + badLine + ": line 4: \"red\" is not a colour"},
      {{"--palette", badGimp},
       "--palette " + badGimp + ": line 4: \"256 0 0 red\" is not a colour"},
      {{"--palette", oneColour}, "--palette " + oneColour + ": 1 colours, where a palette holds 2"},
      {{"--palette", palettes.File("missing.txt")},
       "--palette " + palettes.File("missing.txt") + ": cannot read the palette file"},
      {{"--palette", "000000,ffffff", "--palette", "000000,ffffff"},
       "option --palette given more than once"},
      {{"--depth", "1", "--palette", "000000,ffffff,ff0000"},
       "a palette of 3 colours needs --depth 2 or a larger one of 1, 2, 4 and 8"},
      {{"--depth", "24", "--palette", "000000,ffffff"},
       "a palette of 2 colours needs --depth 1 or a larger one of 1, 2, 4 and 8"},
      {{"--grey", "--palette", "000000,ffffff"}, "options --grey and --palette cannot be combined"},
      {{"--palette", "000000,ffffff", "--rle"}, "option --rle needs --depth 4 or 8"},
      {{"--depth", "2", "--rle"}, "option --rle needs --depth 4 or 8"},
      {{"--depth", "16", "--grey"}, "option --grey needs --depth 1, 2, 4 or 8"},
      {{"--depth", "1", "--rle"}, "option --rle needs --depth 4 or 8"},
      {{"--rle"}, "option --rle needs --depth 4 or 8"},
      {{"--depth=8", "--rle", "--top-down"}, "--rle and --top-down cannot be combined"},
      {{"--555", "--depth", "32"}, "option --555 needs --depth 16"},
      {{"--depth", "3"}, "3 is not a depth: 1, 2, 4, 8, 16, 24 or 32"},
      {{"--depth", "1", "--dither", "floyd"}, "floyd is not a dithering method"},
      {{"--fit", "0"}, "0 is not a side length"},
      {{"--fit=12x"}, "12x is not a side length"},
      {{"--fit", "x12"}, "x12 is not a side length"},
      {{"--fit", "12x0"}, "12x0 is not a side length"},
      {{"--fit", "12x-3"}, "12x-3 is not a side length"},
      {{"--fit", "12X30"}, "12X30 is not a side length"},
      {{"--fit", "4x5x6"}, "4x5x6 is not a side length"},
      {{"--fit", "268435457"}, "268435457 is not a side length"},
      {{"--fit", "20000x20000"}, "--fit 20000x20000 is larger than --max-pixels 268435456"},
      {{"--max-pixels", "100", "--fit", "20x6"}, "--fit 20x6 is larger than --max-pixels 100"},
      {{"--fit", "67108864x1"}, "--fit 67108864x1 is larger than --max-pixels 268435456 or wider"},
      {{"--crop"}, "option --crop needs --fit WxH"},
      {{"--fit", "40", "--crop"}, "option --crop needs --fit WxH"},
      {{"--background", "ffffff"}, "option --background needs --fit WxH without --crop"},
      {{"--fit", "40", "--background", "000000"}, "option --background needs --fit WxH"},
      {{"--fit", "4x4", "--crop", "--background", "000000"}, "option --background needs"},
      {{"--fit", "4x4", "--background", "fffff"}, "fffff is not a colour RRGGBB"},
      {{"--fit", "4x4", "--background", "#ffffff"}, "#ffffff is not a colour RRGGBB"},
      {{"--fit", "4x4", "--background", "ffffgg"}, "ffffgg is not a colour RRGGBB"},
      {{"--filter", "box"}, "option --filter needs --fit"},
      {{"--fit", "4", "--filter", "bicubic"}, "bicubic is not a filter"},
      {{"--rotate", "0"}, "0 is not a clockwise turn: 90, 180 or 270"},
      {{"--rotate", "-90"}, "-90 is not a clockwise turn"},
      {{"--rotate", "360"}, "360 is not a clockwise turn"},
  };
  for (const Case& mistake : cases) {
    std::vector<std::string> arguments = mistake.options;
    // Both paths are valid and follow the options, so the options are the only thing wrong with
    // the command.
    arguments.insert(arguments.end(), {in, out});
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitCode, 2) << mistake.complaint;
    EXPECT_EQ(outcome.err.rfind("bmp2bw: " + mistake.complaint, 0), 0u) << outcome.err;
  }
  for (const char* option : {"--depth", "--dither", "--fit", "--rotate", "--filter", "--background",
                             "--gamma", "--palette"}) {
    // With the option as the last word there is nothing left for it to take as its value.
    const Outcome outcome = Run({in, out, option});
    EXPECT_EQ(outcome.exitCode, 2) << option;
    EXPECT_NE(outcome.err.find(std::string("option ") + option + " needs a"), std::string::npos)
        << outcome.err;
  }
  // Checked once after all the runs: a single one that wrote to the output or left another file
  // would fail here.
  EXPECT_EQ(test::ReadFileBytes(out), (Bytes{1, 2, 3}));
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"in.bmp", "out.bmp"}));
}

// A 24-bit picture of one colour, which every resampling filter keeps as it is.
Bytes UniformPicture(int width, int height, std::uint8_t blue, std::uint8_t green,
                     std::uint8_t red) {
  BmpFields fields;
  fields.biWidth = width;
  fields.biHeight = height;
  // Rounds the row up to a multiple of 4 bytes: width 3 has 9 bytes and becomes 12, with 3 of
  // padding; width 4 has 12 and gets none.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) fields.pixels.insert(fields.pixels.end(), {blue, green, red});
    fields.pixels.insert(fields.pixels.end(), static_cast<std::size_t>(rowBytes - width * 3), 0);
  }
  return BuildBmp(fields);
}

// The sizes and places that Pillow's ImageOps gives (tests/support/make_fit_sizes.py), for the
// pictures small enough to make here: landscape, portrait, square, tiny and grown ones.
struct PillowFit {
  // A picture's size, the box it must fit, the size it has inside that box and the corner where it
  // is placed. The fields are in the order of the table's columns.
  int width, height, boxWidth, boxHeight, containWidth, containHeight, left, top;
};
std::vector<PillowFit> PillowFits() {
  std::ifstream table(std::string(BWSHADE_TEST_DATA_DIR) + "/fit/pillow_fit_sizes.txt");
  std::vector<PillowFit> fits;
  // A table that cannot be opened gives no lines and so an empty list, which the test's minimum
  // count turns into a failure.
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    PillowFit fit{};
    fields >> fit.width >> fit.height >> fit.boxWidth >> fit.boxHeight >> fit.containWidth >>
        fit.containHeight >> fit.left >> fit.top;
    // The product is taken in 64 bits because two large sides can overflow int: 60000 x 60000 is
    // 3600000000. Pictures of up to 1048576 pixels stay, so 1024 x 1024 is just kept.
    if (std::int64_t{fit.width} * fit.height <= 1 << 20) fits.push_back(fit);
  }
  return fits;
}

// Every pixel of the output: the picture's colour inside the rectangle, the padding's outside.
void ExpectPlacement(const std::string& path, const PillowFit& fit, const Pixel& inside,
                     const Pixel& outside) {
  RasterImage image;
  // In a helper, ASSERT leaves only the helper; the calling test goes on with its next step.
  ASSERT_TRUE(image.LoadFromFile(path.c_str()));
  ASSERT_EQ(image.Width(), fit.boxWidth);
  ASSERT_EQ(image.Height(), fit.boxHeight);
  int wrong = 0;
  for (int y = 0; y < fit.boxHeight; ++y) {
    for (int x = 0; x < fit.boxWidth; ++x) {
      // Left and top belong to the rectangle, the far edges do not: left 2 with width 3 covers x
      // 2, 3 and 4.
      const bool in = x >= fit.left && x < fit.left + fit.containWidth && y >= fit.top &&
                      y < fit.top + fit.containHeight;
      const Pixel expected = in ? inside : outside;
      const Pixel pixel = image.PixelValue(x, y);
      // Adds 1 for each pixel that differs, so a misplaced picture gives one failure with a count
      // instead of one per pixel. The fourth byte of Pixel is left out of the comparison.
      wrong +=
          pixel.blue != expected.blue || pixel.green != expected.green || pixel.red != expected.red;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels out of place";
}

TEST_F(Bmp2bwTest, FitToABoxPadsAndCropsToExactlyTheBoxWherePillowPlacesThePicture) {
  const std::vector<PillowFit> fits = PillowFits();
  // Without this a missing or emptied table would let the loop below pass with nothing tested.
  ASSERT_GE(fits.size(), 15u);
  const Pixel colour{30, 200, 10, 0};
  // The option's 123456 is RRGGBB while Pixel starts with blue, so the bytes appear in reverse.
  const Pixel background{0x56, 0x34, 0x12, 0};
  for (const PillowFit& fit : fits) {
    SCOPED_TRACE(testing::Message() << fit.width << " x " << fit.height << " into " << fit.boxWidth
                                    << " x " << fit.boxHeight);
    const std::string box = std::to_string(fit.boxWidth) + "x" + std::to_string(fit.boxHeight);
    const std::string in = work.Write("in.bmp", UniformPicture(fit.width, fit.height, 30, 200, 10));
    const std::string out = work.File("out.bmp");
    // Shading is off so that the two colours reach the output unchanged and can be compared
    // exactly.
    Outcome outcome = Run({"--no-shade", "--fit", box, "--background", "123456", in, out});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    ExpectPlacement(out, fit, colour, background);
    outcome = Run({"--no-shade", "--fit", box, "--crop", in, out});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // After a crop the picture must fill the box, so the rectangle is the box itself and no pixel
    // counts as outside. The first two fields are not read by ExpectPlacement and can be 0.
    ExpectPlacement(out,
                    PillowFit{0, 0, fit.boxWidth, fit.boxHeight, fit.boxWidth, fit.boxHeight, 0, 0},
                    colour, background);
    // Turned first: the picture of the other sides lands where that one does.
    const std::string turned =
        work.Write("turned.bmp", UniformPicture(fit.height, fit.width, 30, 200, 10));
    // Only these two turns swap the sides: a picture of height x width becomes width x height and
    // must then land as the unturned one did.
    for (const char* degrees : {"90", "270"}) {
      outcome = Run({"--no-shade", "--rotate", degrees, "--fit", box, turned, out});
      ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
      // No --background is given here, so the padding is expected in the default white.
      ExpectPlacement(out, fit, colour, Pixel{255, 255, 255, 0});
    }
  }
}

// What panels' firmware takes at 1 bit: the 40-byte header, pixels at 62, black then white.
TEST_F(Bmp2bwTest, PanelPictureAtOneBitIsTheFormFirmwareTakes) {
  // 640 x 400 grows by 1.2, the smaller of 800/640 and 480/400, to 768 x 480, so the output has
  // padding beside the picture as well.
  const std::string in = work.Write("in.bmp", UniformPicture(640, 400, 250, 250, 250));
  const std::string out = work.File("out.bmp");
  const Outcome outcome = Run({"--no-shade", "--fit", "800x480", "--depth", "1", in, out});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const Bytes bytes = test::ReadFileBytes(out);
  // 800 pixels at 1 bit are 100 bytes, already a multiple of 4; 480 rows make 48000, and 62 bytes
  // stand before them.
  ASSERT_EQ(bytes.size(), 48062u);
  // The pixel offset is stored low byte first: 14 bytes of file header, 40 of info header and two
  // table entries of 4 give 62.
  EXPECT_EQ(bytes[10] | bytes[11] << 8, 62);
  EXPECT_EQ(bytes[14] | bytes[15] << 8, 40);
  // The table follows the headers at 54. Index 0 must be black and index 1 white, each entry
  // ending in a zero byte.
  EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.begin() + 62), (Bytes{0, 0, 0, 0, 255, 255, 255, 0}));
}

TEST_F(Bmp2bwTest, HelpNamesEveryOutputChoice) {
  const Outcome outcome = Run({"--help"});
  // The word for the value is part of each text, so renaming a placeholder in the help means
  // changing this list too.
  for (const char* option :
       {"--depth N", "--grey", "--dither METHOD", "--palette COLOURS", "--gamma G", "--linear",
        "--rotate DEGREES", "--fit N", "--fit WxH", "--crop", "--filter NAME",
        "--background RRGGBB", "--no-shade", "--v5", "--rle", "--top-down", "--555"}) {
    EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
  }
}

TEST_F(Bmp2bwTest, InputItCannotConvertGivesOneLineAndNoFile) {
  BmpFields rle = Picture24();
  // Compression 1 is RLE8, which belongs to 8-bit pictures; at 24 bits it has to be refused by
  // name.
  rle.biCompression = 1;
  BmpFields threeBits = Picture24();
  threeBits.biBitCount = 3;
  const Bytes picture = BuildBmp(Picture24());
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  // One input for each way to fail: a wrong signature, no bytes at all, an end at byte 30, which
  // is past the 14-byte file header but inside the info header, and two headers whose values do
  // not work.
  const Case cases[] = {
      {"text.bmp", {'h', 'e', 'l', 'l', 'o'}, "not a BMP"},
      {"empty.bmp", {}, "ends inside"},
      {"cut.bmp", Bytes(picture.begin(), picture.begin() + 30), "ends inside"},
      {"rle.bmp", BuildBmp(rle), "RLE8 at 24 bits per pixel is not read"},
      {"threebits.bmp", BuildBmp(threeBits), "bits per pixel"},
  };
  for (const Case& c : cases) {
    const std::string input = work.Write(c.name, c.bytes);
    ExpectOneComplaint(Run({input, work.File("out.bmp")}), input, c.reason);
    // Checked after each case, so that the failure names the input which left a file behind.
    EXPECT_FALSE(test::FileExists(work.File("out.bmp"))) << c.name;
  }
  const std::string missing = work.File("missing.bmp");
  ExpectOneComplaint(Run({missing, work.File("out.bmp")}), missing, "No such file");
  const std::string directory = work.File("folder.bmp");
  // A directory exists and yet has no picture bytes, so it must get a reason of its own, apart
  // from that of a missing file.
  std::filesystem::create_directory(directory);
  ExpectOneComplaint(Run({directory, work.File("out.bmp")}), directory, "is a directory");
  EXPECT_FALSE(test::FileExists(work.File("out.bmp")));
}

TEST_F(Bmp2bwTest, ConversionWritesWhatTheLibraryWrites) {
  for (const BmpFields& fields : {Picture24(), Picture32()}) {
    const Bytes input = BuildBmp(fields);
    const std::string in = work.Write("in.bmp", input);
    const Outcome outcome = Run({in, work.File("out.bmp")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    const Bytes expected = LibraryOutput(input);
    // Guards the comparison below: if the library had written nothing, an empty output from bmp2bw
    // would pass as equal.
    ASSERT_FALSE(expected.empty());
    // Rules out that both sides merely copied the input.
    EXPECT_NE(expected, input);
    EXPECT_EQ(test::ReadFileBytes(work.File("out.bmp")), expected);
  }
}

TEST_F(Bmp2bwTest, UnwritableOutputIsReported) {
  const std::string in = work.Write("in.bmp", BuildBmp(Picture24()));
  // The directory "missing" is not created, so the output cannot be opened although the input is
  // good. The complaint must name the output here.
  const std::string out = work.File("missing/out.bmp");
  ExpectOneComplaint(Run({in, out}), out, "could not be written");
}

TEST_F(Bmp2bwTest, BatchConvertsEachFileIntoTheDirectory) {
  std::filesystem::create_directory(work.File("in"));
  std::filesystem::create_directory(work.File("out"));
  const Bytes first = BuildBmp(Picture24());
  const Bytes second = BuildBmp(Picture32());
  const std::string a = work.Write("in/a.bmp", first);
  // The two inputs differ in depth and pixels, so outputs that were swapped or written twice from
  // one input would not match.
  const std::string b = work.Write("in/b.bmp", second);
  const Outcome outcome = Run({"-o", work.File("out"), a, b});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(test::ReadFileBytes(work.File("out/a.bmp")), LibraryOutput(first));
  EXPECT_EQ(test::ReadFileBytes(work.File("out/b.bmp")), LibraryOutput(second));
}

TEST_F(Bmp2bwTest, BatchGoesOnPastABadFileAndReportsIt) {
  std::filesystem::create_directory(work.File("out"));
  const Bytes good = BuildBmp(Picture24());
  // A single byte, placed between two good files: a.bmp shows that earlier work is kept, c.bmp
  // that the batch went on. The exit code is still 1.
  const std::string bad = work.Write("bad.bmp", {'x'});
  const std::string a = work.Write("a.bmp", good);
  const std::string c = work.Write("c.bmp", good);
  ExpectOneComplaint(Run({"--output-dir", work.File("out"), a, bad, c}), bad, "ends inside");
  EXPECT_EQ(test::ReadFileBytes(work.File("out/a.bmp")), LibraryOutput(good));
  EXPECT_EQ(test::ReadFileBytes(work.File("out/c.bmp")), LibraryOutput(good));
  EXPECT_FALSE(test::FileExists(work.File("out/bad.bmp")));
}

TEST_F(Bmp2bwTest, BatchSkipsASecondInputOfTheSameName) {
  std::filesystem::create_directory(work.File("one"));
  std::filesystem::create_directory(work.File("two"));
  std::filesystem::create_directory(work.File("out"));
  const Bytes first = BuildBmp(Picture24());
  const std::string a = work.Write("one/a.bmp", first);
  // Both inputs would become out/a.bmp. The second holds another picture, so the comparison below
  // would show if it had replaced the first.
  const std::string sameName = work.Write("two/a.bmp", BuildBmp(Picture32()));
  ExpectOneComplaint(Run({"-o", work.File("out"), a, sameName}), sameName, "same file name");
  EXPECT_EQ(test::ReadFileBytes(work.File("out/a.bmp")), LibraryOutput(first));
}

TEST_F(Bmp2bwTest, BatchIntoAMissingDirectoryIsReported) {
  const std::string a = work.Write("a.bmp", BuildBmp(Picture24()));
  const std::string directory = work.File("nowhere");
  ExpectOneComplaint(Run({"-o", directory, a}), directory, "not a directory");
  // The missing directory must be reported, not created.
  EXPECT_FALSE(test::FileExists(directory));
  // An empty directory name is still a batch, not a quiet single conversion of a into b.
  const std::string b = work.File("b.bmp");
  // The subject is empty, and an empty string is found in any text, so it is the reason that does
  // the checking here.
  ExpectOneComplaint(Run({"-o", "", a, b}), "", "not a directory");
  EXPECT_FALSE(test::FileExists(b));
}

}  // namespace
}  // namespace bwshade

#endif  // BWSHADE_BMP2BW_PATH
