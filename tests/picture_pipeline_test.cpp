// The public picture pipeline: every source and sink gives the bytes of the module's whole-image
// steps, the report says why a conversion failed, and the atomic path sink keeps what a path
// holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp2bw_references.h"
#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace bwshade {
namespace {

using test::Bytes;
using test::DataFile;
using test::ReadFileBytes;
using test::ScratchDirectory;

// Runs the same conversions along different routes and compares the resulting bytes.
// WholeImageBytes works out the expected file with one RasterImage operation after another,
// Converted runs ConvertPicture into memory, and the source test holds the two together for each
// entry of kCases. The sink test takes Converted's bytes as its reference, so it shows only that
// sinks agree and relies on the source test for the bytes being right. The remaining tests cover
// callers' palettes, refused sizes and tones, the contents of the report and, outside Windows,
// what happens to a folder, file mode or link at the output path.
struct StepsCase {
  const char* name;
  const char* file;
  PictureSteps steps;
};

// A fit of 0 leaves the geometry at its defaults; another value becomes the longer side, passed in
// width, so 20 scales the picture until its longer side is 20 pixels.
PictureSteps Steps(bool shade, int depth, DitherMethod dither, PictureTable table = {},
                   BmpSaveOptions save = {}, int fit = 0) {
  PictureSteps steps;
  steps.load.dialect = BmpDialect::kCommonVariants;
  steps.shade = shade;
  steps.depth = depth;
  steps.dither.method = dither;
  steps.table = table;
  steps.save = save;
  if (fit != 0) {
    steps.geometry.fit = PictureFit::kLongerSide;
    steps.geometry.width = fit;
  }
  return steps;
}

BmpSaveOptions TopDown() {
  BmpSaveOptions save;
  save.topDown = true;
  return save;
}

BmpSaveOptions RunLength() {
  BmpSaveOptions save;
  save.runLength = true;
  return save;
}

// The steps with a geometry: turned, then fitted.
PictureSteps Turned(PictureSteps steps, int quarterTurns, PictureFit fit = PictureFit::kNone,
                    int width = 0, int height = 0) {
  // Replaces the whole geometry, including a fit that Steps has set.
  steps.geometry.quarterTurns = quarterTurns;
  steps.geometry.fit = fit;
  steps.geometry.width = width;
  steps.geometry.height = height;
  // Four different values, so that padding with its channels swapped changes the bytes.
  steps.geometry.background = Pixel{10, 20, 30, 40};
  return steps;
}

// Streamed, placed, held (diffusion of top-down rows, run-length rows in the other order),
// turned and fitted conversions, of bottom-up and top-down files.
const StepsCase kCases[] = {
    {"shade of 24 bits", "bmpsuite/g/rgb24.bmp", Steps(true, 24, DitherMethod::kNearest)},
    {"shade of top-down 8 bits", "bmpsuite/g/pal8topdown.bmp",
     Steps(true, 24, DitherMethod::kNearest)},
    {"1 bit Floyd-Steinberg", "bmpsuite/g/rgb24.bmp",
     Steps(true, 1, DitherMethod::kFloydSteinberg)},
    {"4 bits Atkinson of top-down rows", "bmpsuite/g/pal8topdown.bmp",
     Steps(false, 4, DitherMethod::kAtkinson)},
    {"8-bit grey Bayer, written top-down", "bmpsuite/g/rgb16-565.bmp",
     Steps(true, 8, DitherMethod::kBayer8, PictureTable::kGreyRamp, TopDown())},
    {"RLE8 of top-down rows", "bmpsuite/g/pal8topdown.bmp",
     Steps(false, 8, DitherMethod::kNearest, PictureTable::kStandard, RunLength())},
    {"fit and 1-bit Atkinson", "bmpsuite/g/rgb32.bmp",
     Steps(true, 1, DitherMethod::kAtkinson, PictureTable::kStandard, {}, 20)},
    {"half turn, streamed", "bmpsuite/g/rgb24.bmp",
     Turned(Steps(false, 24, DitherMethod::kNearest), 2)},
    {"half turn of top-down rows, placed", "bmpsuite/g/pal8topdown.bmp",
     Turned(Steps(false, 32, DitherMethod::kNearest), 2)},
    {"half turn into run-length rows, held", "bmpsuite/g/pal8.bmp",
     Turned(Steps(false, 8, DitherMethod::kFloydSteinberg, PictureTable::kStandard, RunLength()),
            2)},
    {"quarter turn and a padded box of 32 bits", "bmpsuite/g/rgb32.bmp",
     Turned(Steps(false, 32, DitherMethod::kNearest), 1, PictureFit::kPad, 50, 21)},
    {"three quarters and a cropped box, top-down", "bmpsuite/g/pal8topdown.bmp",
     Turned(Steps(true, 1, DitherMethod::kFloydSteinberg, PictureTable::kStandard, TopDown()), 3,
            PictureFit::kCrop, 33, 70)},
    {"padded box of top-down rows, diffused", "bmpsuite/g/pal8topdown.bmp",
     Turned(Steps(false, 4, DitherMethod::kAtkinson), 0, PictureFit::kPad, 90, 90)},
    {"longer side grown, half turned", "bmpsuite/g/rgb16-565.bmp",
     Turned(Steps(true, 24, DitherMethod::kNearest), 2, PictureFit::kLongerSide, 300)},
};

// The same picture through the module's whole-image operations, one after the other.
Bytes WholeImageBytes(const std::string& path, const PictureSteps& steps) {
  // The order is part of the expected result: geometry works on the loaded colours, shading
  // follows on the fitted picture, and the depth comes after both. No step here sets a caller's
  // palette, so kCases must not use PictureTable::kCaller.
  RasterImage image;
  LoadReport report;
  EXPECT_TRUE(image.LoadFromFile(path.c_str(), report, steps.load));
  EXPECT_TRUE(test::ApplyGeometry(image, steps.geometry));
  if (steps.shade) ApplyBWShade(image);
  image.ChangeBitDepth(steps.depth);
  // The depth change leaves the standard table in place, so the grey ramp has to follow it, and
  // has to precede the dithering, which chooses among the entries.
  if (steps.table == PictureTable::kGreyRamp) image.FillGreyPalette();
  if (steps.dither.method != DitherMethod::kNearest) {
    EXPECT_TRUE(Dither(image, steps.dither));
  }
  Bytes bytes;
  EXPECT_TRUE(image.SaveToMemory(bytes, steps.save));
  return bytes;
}

// EXPECT is used because the ASSERT macros need a function that returns nothing; after a failure
// the caller still gets whatever bytes were written. The outcome is checked as well, since a
// picture cut short can also succeed.
Bytes Converted(const PictureSource& source, const PictureSteps& steps) {
  Bytes bytes;
  const ConversionReport report = ConvertPicture(source, steps, PictureSink::Memory(bytes));
  EXPECT_TRUE(report.Succeeded());
  EXPECT_EQ(report.load.outcome, LoadOutcome::kLoaded);
  return bytes;
}

TEST(PicturePipelineTest, EverySourceGivesTheBytesOfTheWholeImageSteps) {
  ScratchDirectory scratch;
  for (const StepsCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = DataFile(c.file);
    const Bytes file = ReadFileBytes(path);
    const Bytes expected = WholeImageBytes(path, c.steps);

    EXPECT_EQ(Converted(PictureSource::Path(path.c_str()), c.steps), expected);
    EXPECT_EQ(Converted(PictureSource::Memory(file.data(), file.size()), c.steps), expected);

    // A stream is read from its position: a prefix before the picture is not part of it.
    Bytes prefixed = file;
    // Offsets inside the picture count from the stream's starting position: with 7 bytes in front,
    // a pixel offset of 54 means byte 61 of this file.
    prefixed.insert(prefixed.begin(), 7, std::uint8_t{0xAB});
    std::FILE* stream = std::fopen(scratch.Write("prefixed.bmp", prefixed).c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fseek(stream, 7, SEEK_SET), 0);
    EXPECT_EQ(Converted(PictureSource::Stream(stream), c.steps), expected);
    // The stream is still open after the conversion; closing it is the caller's part.
    std::fclose(stream);

    // A callback, short only at the end as fread is.
    std::size_t position = 0;
    // The position never passes the file's size, so the subtraction cannot wrap. With 10 bytes
    // left and 64 asked for, it copies 10, and the next call returns 0. The position is declared
    // inside the loop because a callback can be read through only once.
    const PictureReadFunction read = [&](void* buffer, std::size_t count, int&) {
      const std::size_t given = std::min(count, file.size() - position);
      std::memcpy(buffer, file.data() + position, given);
      position += given;
      return given;
    };
    EXPECT_EQ(Converted(PictureSource::Callback(read), c.steps), expected);

    RasterImage loaded;
    LoadReport report;
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str(), report, c.steps.load));
    // An image source has no file to read, yet Converted expects it to report kLoaded too.
    EXPECT_EQ(Converted(PictureSource::Image(loaded), c.steps), expected);
  }
}

TEST(PicturePipelineTest, EverySinkGetsTheSameBytes) {
  ScratchDirectory scratch;
  for (const StepsCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = DataFile(c.file);
    // One source serves all the conversions of a case, so each of them must read the path again
    // from its start.
    const PictureSource source = PictureSource::Path(path.c_str());
    const Bytes expected = Converted(source, c.steps);

    // The same name is used for each case, so from the second case on the sink replaces an
    // existing picture; bytes left over from a longer one would fail the comparison.
    const std::string out = scratch.File("out.bmp");
    EXPECT_TRUE(ConvertPicture(source, c.steps, PictureSink::Path(out.c_str())).Succeeded());
    EXPECT_EQ(ReadFileBytes(out), expected);

    std::FILE* stream = std::fopen(scratch.File("stream.bmp").c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(ConvertPicture(source, c.steps, PictureSink::Stream(stream)).Succeeded());
    // Closed before reading back, because the last bytes may still be in the stream's buffer.
    std::fclose(stream);
    EXPECT_EQ(ReadFileBytes(scratch.File("stream.bmp")), expected);

    // Without a seek the rows that come in the other order are held; with one, placed.
    Bytes forward;
    const PictureWriteFunction append = [&](const void* bytes, std::size_t count, int&) {
      const auto* begin = static_cast<const std::uint8_t*>(bytes);
      forward.insert(forward.end(), begin, begin + count);
      return true;
    };
    // Run-length output goes only to the seekable callback: its size belongs in the header at the
    // front but is known only when the rows are encoded.
    if (!c.steps.save.runLength) {
      EXPECT_TRUE(ConvertPicture(source, c.steps, PictureSink::Callback(append)).Succeeded());
      EXPECT_EQ(forward, expected);
    }
    Bytes placed;
    std::size_t at = 0;
    // Writes at the current position, over earlier bytes or past the end: after a seek to 100, 12
    // bytes make the buffer at least 112 long.
    const PictureWriteFunction write = [&](const void* bytes, std::size_t count, int&) {
      if (placed.size() < at + count) placed.resize(at + count);
      std::memcpy(placed.data() + at, bytes, count);
      at += count;
      return true;
    };
    // Offsets are absolute. Seeking past the end fills the gap with zeros, so a row that never
    // arrives shows up as a difference.
    const PictureSeekFunction seek = [&](std::uint64_t offset, int&) {
      at = static_cast<std::size_t>(offset);
      if (placed.size() < at) placed.resize(at);
      return true;
    };
    EXPECT_TRUE(ConvertPicture(source, c.steps, PictureSink::Callback(write, seek)).Succeeded());
    EXPECT_EQ(placed, expected);

    // The image sink holds what the file holds: saved in the same form it gives its bytes.
    RasterImage image;
    EXPECT_TRUE(ConvertPicture(source, c.steps, PictureSink::Image(image)).Succeeded());
    EXPECT_EQ(image.BitDepth(), c.steps.depth);
    Bytes saved;
    EXPECT_TRUE(image.SaveToMemory(saved, c.steps.save));
    EXPECT_EQ(saved, expected);
  }
}

TEST(PicturePipelineTest, CallersTableIsTheOneWritten) {
  const std::string path = DataFile("bmpsuite/g/rgb24.bmp");
  Pixel table[2] = {{255, 0, 0, 0}, {0, 0, 255, 0}};  // blue, red
  PictureSteps steps = Steps(false, 1, DitherMethod::kFloydSteinberg, PictureTable::kCaller);
  // The steps hold a pointer to the caller's array, which has to live until the conversion is
  // done.
  steps.palette = table;
  RasterImage image;
  ASSERT_TRUE(ConvertPicture(PictureSource::Path(path.c_str()), steps, PictureSink::Image(image))
                  .Succeeded());
  EXPECT_EQ(image.PaletteEntry(0).blue, 255);
  EXPECT_EQ(image.PaletteEntry(1).red, 255);
  bool sawBoth[2] = {false, false};
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel pixel = image.PixelValue(x, y);
      // Slot 1 is red and slot 0 takes everything else; the check on the next line makes sure that
      // everything else is pure blue.
      sawBoth[pixel.red == 255 ? 1 : 0] = true;
      EXPECT_TRUE((pixel.blue == 255 && pixel.red == 0) || (pixel.red == 255 && pixel.blue == 0));
    }
  }
  // Without this a picture of a single colour would pass.
  EXPECT_TRUE(sawBoth[0] && sawBoth[1]);
}

// A fit to a size no picture can have fails the conversion: the memory sink holds no picture.
TEST(PicturePipelineTest, FitOutsideTheStorableSizesIsRefused) {
  const std::string path = DataFile("bmpsuite/g/rgb24.bmp");
  struct Fit {
    PictureFit fit;
    int width;
    int height;
  };
  // The sides are zero, negative or too large. The last box has only 2^26 pixels, fewer than the
  // 2^28 a load allows by default, and must be refused all the same.
  const Fit fits[] = {{PictureFit::kPad, 0, 10},
                      {PictureFit::kCrop, 10, -1},
                      {PictureFit::kLongerSide, 0, 0},
                      {PictureFit::kLongerSide, 1 << 28, 0},
                      {PictureFit::kPad, 1 << 26, 1}};
  for (const Fit& fit : fits) {
    SCOPED_TRACE(testing::Message() << fit.width << " x " << fit.height);
    PictureSteps steps;
    steps.geometry.fit = fit.fit;
    steps.geometry.width = fit.width;
    steps.geometry.height = fit.height;
    // The byte shows that a refused fit empties the vector, whereas a refused load, tested further
    // down, leaves it untouched.
    Bytes out = {9};
    const ConversionReport report =
        ConvertPicture(PictureSource::Path(path.c_str()), steps, PictureSink::Memory(out));
    EXPECT_FALSE(report.Succeeded());
    EXPECT_TRUE(out.empty());
  }
}

// A caller's palette of fewer colours than the depth holds: the file's later entries repeat its
// last colour and no pixel takes them; the 2-bit table is four greys; a bad gamma writes nothing.
TEST(PicturePipelineTest, ShortPalettesTwoBitsAndToneLimits) {
  const std::string path = DataFile("bmpsuite/g/rgb24.bmp");
  const PictureSource source = PictureSource::Path(path.c_str());
  const Pixel three[3] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};
  struct Case {
    int depth;
    PictureTable table;
    const Pixel* palette;
    int colours;  // the entries that may be chosen
  };
  const Pixel greys[4] = {{0, 0, 0, 0}, {85, 85, 85, 0}, {170, 170, 170, 0}, {255, 255, 255, 0}};
  for (const Case& form :
       {Case{2, PictureTable::kCaller, three, 3}, Case{4, PictureTable::kCaller, three, 3},
        Case{2, PictureTable::kStandard, greys, 4}}) {
    SCOPED_TRACE(form.depth);
    PictureSteps steps = Steps(false, form.depth, DitherMethod::kAtkinson, form.table);
    // For the standard table the greys are only the expected values; the steps get no palette.
    steps.palette = form.table == PictureTable::kCaller ? form.palette : nullptr;
    steps.paletteColours = form.colours;
    const Bytes bytes = Converted(source, steps);
    // 54 bytes of headers and 64 of a 16-entry table: the largest table read below lies inside the
    // file.
    ASSERT_GT(bytes.size(), 54u + 64u);
    EXPECT_EQ(bytes[28], form.depth);
    for (int index = 0; index < (1 << form.depth); ++index) {
      // With three colours at 4 bits, entries 3 to 15 must all equal entry 2. Entry 3 starts at
      // byte 54 + 4 * 3 = 66, stored as blue, green, red and an unused byte.
      const Pixel& want = form.palette[std::min(index, form.colours - 1)];
      const std::size_t at = 54 + 4 * static_cast<std::size_t>(index);
      EXPECT_TRUE(bytes[at] == want.blue && bytes[at + 1] == want.green &&
                  bytes[at + 2] == want.red)
          << index;
    }
    // The indices as the rows hold them, most significant bits first.
    const int width = static_cast<int>(test::Get32(bytes, 18));
    const int height = static_cast<int>(test::Get32(bytes, 22));
    // Rows are padded to whole groups of 4 bytes: 127 pixels of 2 bits are 254 bits, and (254 +
    // 31) / 32 * 4 gives 32 bytes.
    const std::size_t rowLength = (static_cast<std::size_t>(width * form.depth) + 31) / 32 * 4;
    std::vector<int> used(16, 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int bit = x * form.depth;
        const std::uint8_t byte =
            bytes[test::Get32(bytes, 10) + static_cast<std::size_t>(y) * rowLength +
                  static_cast<std::size_t>(bit / 8)];
        // At 2 bits, pixel 5 starts at bit 10, which is bit 2 of byte 1; the shift is 8 - 2 - 2 =
        // 4 and the mask 3.
        ++used[static_cast<std::size_t>((byte >> (8 - form.depth - bit % 8)) &
                                        ((1 << form.depth) - 1))];
      }
    }
    // Demands both directions: each colour that may be chosen occurs, and the repeated entries
    // after them do not. At 2 bits the slots from 4 on stay 0, as the mask cannot reach them.
    for (int index = 0; index < 16; ++index) {
      EXPECT_EQ(used[static_cast<std::size_t>(index)] > 0, index < form.colours) << index;
    }
  }
  PictureSteps toned = Steps(false, 24, DitherMethod::kNearest);
  // The gamma is checked even though 24 bits with kNearest dithers nothing, and the refusal
  // arrives as a write error although the picture itself is readable.
  for (const double gamma : {0.09, 10.5}) {
    toned.dither.gamma = gamma;
    std::vector<std::uint8_t> bytes;
    const ConversionReport report = ConvertPicture(source, toned, PictureSink::Memory(bytes));
    EXPECT_FALSE(report.Succeeded());
    EXPECT_EQ(report.writeError, EINVAL);
  }
}

TEST(PicturePipelineTest, ReportSaysWhyAConversionFailed) {
  const std::string path = DataFile("bmpsuite/g/rgb24.bmp");
  const PictureSource source = PictureSource::Path(path.c_str());

  // The system's reason of a failed write.
  const PictureWriteFunction full = [](const void*, std::size_t, int& error) {
    // The callback passes its reason out through the reference, and the report must carry that
    // value unchanged.
    error = ENOSPC;
    return false;
  };
  ConversionReport report = ConvertPicture(source, PictureSteps{}, PictureSink::Callback(full));
  EXPECT_FALSE(report.Succeeded());
  EXPECT_EQ(report.writeError, ENOSPC);

  // A refused picture: nothing written.
  const Bytes notBmp = {'X', 'Y', 1, 2, 3};
  Bytes out = {9};
  report = ConvertPicture(PictureSource::Memory(notBmp.data(), notBmp.size()), PictureSteps{},
                          PictureSink::Memory(out));
  EXPECT_FALSE(report.Succeeded());
  EXPECT_EQ(report.load.outcome, LoadOutcome::kNotBmp);
  // The load is refused before the sink is touched, so the earlier contents remain.
  EXPECT_EQ(out, Bytes{9});

  // A cut-short picture fails only when it is not to be written on.
  const Bytes file = ReadFileBytes(path);
  // Half the file keeps the headers and some of the rows, which is why the rows present must lie
  // strictly between none and all.
  const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
  PictureSteps steps;
  steps.writeCutShort = false;
  report = ConvertPicture(PictureSource::Memory(cut.data(), cut.size()), steps,
                          PictureSink::Memory(out));
  EXPECT_FALSE(report.Succeeded());
  EXPECT_EQ(report.load.outcome, LoadOutcome::kRowsCutShort);
  steps.writeCutShort = true;
  report = ConvertPicture(PictureSource::Memory(cut.data(), cut.size()), steps,
                          PictureSink::Memory(out));
  // The outcome is the same with either setting; only success differs. A caller who wants to know
  // that rows were missing has to look at the outcome, not just at Succeeded.
  EXPECT_TRUE(report.Succeeded());
  EXPECT_EQ(report.load.outcome, LoadOutcome::kRowsCutShort);
  EXPECT_GT(report.load.rowsPresent, 0);
  EXPECT_LT(report.load.rowsPresent, report.load.rowsExpected);
}

TEST(PicturePipelineTest, RefusalNamesTheLimitThatRefusedIt) {
  const std::string path = DataFile("bmpsuite/g/rgb24.bmp");  // 127 x 64
  PictureSteps steps;
  // 127 * 64 is 8128 pixels, well over this limit.
  steps.load.maxPixels = 1000;
  PictureConversion conversion(PictureSource::Path(path.c_str()), steps);
  EXPECT_EQ(conversion.Headers().outcome, LoadOutcome::kTooLarge);
  EXPECT_EQ(conversion.Headers().pixelLimit, 1000);
  EXPECT_EQ(DescribeLoad(conversion.Headers()), "picture too large (at most 1000 pixels)");
  // The size stays available after the refusal, because it comes from the headers.
  EXPECT_EQ(conversion.Width(), 127);
  EXPECT_EQ(conversion.Height(), 64);

  test::BmpFields huge;
  // 20000 * 20000 is 400,000,000 pixels, above 2^28 = 268,435,456. No pixels are supplied, so the
  // refusal must come from the headers alone.
  huge.biWidth = 20000;
  huge.biHeight = 20000;
  const Bytes hugeFile = test::BuildBmp(huge);
  // The conversion is a temporary that ends with this statement, so its report is copied out.
  LoadReport report =
      PictureConversion(PictureSource::Memory(hugeFile.data(), hugeFile.size()), PictureSteps{})
          .Headers();
  EXPECT_EQ(report.outcome, LoadOutcome::kTooLarge);
  EXPECT_EQ(DescribeLoad(report), "picture too large (at most 2^28 pixels)");
}

#ifndef _WIN32

// The atomic path sink, as BmpRowWriter and the pipeline's path sink use it.
bool WriteRows(const std::string& path) {
  const Pixel palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  BmpRowWriter writer(path.c_str(), 2, 2, 1, palette, BmpSaveOptions{});
  const Pixel rows[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}};
  // Finish is reached only if the rows were accepted, and both must succeed for a true result.
  return writer.WriteRows(rows, 2) && writer.Finish();
}

TEST(AtomicPathSinkTest, FolderAtThePathIsRefusedAndKept) {
  ScratchDirectory scratch;
  const std::string folder = scratch.File("folder.bmp");
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(WriteRows(folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  const std::string path = DataFile("bmpsuite/g/rgb24.bmp");
  const ConversionReport report = ConvertPicture(PictureSource::Path(path.c_str()), PictureSteps{},
                                                 PictureSink::Path(folder.c_str()));
  EXPECT_FALSE(report.Succeeded());
  EXPECT_EQ(report.writeError, EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The folder is the only entry, so neither refused write left a temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 1);
}

TEST(AtomicPathSinkTest, ReplacedFileKeepsItsModeAndALinkStaysALink) {
  ScratchDirectory scratch;
  const std::string file = scratch.Write("private.bmp", Bytes{1, 2, 3});
  // Owner-only rights differ from what a new file usually gets, so finding them afterwards shows
  // that they were carried over.
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(WriteRows(file));
  struct stat status;
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_GT(ReadFileBytes(file).size(), 3u);

  const std::string target = scratch.Write("target.bmp", Bytes{1, 2, 3});
  const std::string link = scratch.File("link.bmp");
  // The relative target is resolved from the link's own folder. Renaming a new file onto the
  // link's path would replace the link itself, so the write has to reach the file behind it.
  std::filesystem::create_symlink("target.bmp", link);
  ASSERT_TRUE(WriteRows(link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // Both files were written from the same rows, so equal bytes show that the link's target
  // received the new picture.
  EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(file));
  // Nothing else was left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 3);
}

#endif

}  // namespace
}  // namespace bwshade
