// The public row reader and the header queries give what the load gives: the same picture, row for
// row, and the same reports, from a path, from memory and from an open stream, in either dialect
// and with limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bwshade/bmp_rows.h"
#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::Bytes;

// Takes the files directly inside each folder whose extension is exactly .bmp. Directory iteration
// has no fixed order, so the paths are sorted to make runs visit them alike. A missing folder
// throws instead of yielding an empty list.
std::vector<std::string> SuiteAndVariantFiles() {
  std::vector<std::string> paths;
  for (const char* folder : {"bmpsuite/g", "bmpsuite/q", "bmpsuite/b", "variants"}) {
    for (const auto& entry : std::filesystem::directory_iterator(test::DataFile(folder))) {
      if (entry.path().extension() == ".bmp") paths.push_back(entry.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Compares all four bytes of the pixels, the one after blue, green and red included.
bool SamePixel(const Pixel& a, const Pixel& b) {
  return test::PixelBytes(a) == test::PixelBytes(b);
}

// Reads every row, rowsPerCall at a time, and compares it with the loaded image's row.
void ExpectRowsOfTheLoad(BmpRowReader& reader, const RasterImage& image, bool loaded,
                         const LoadReport& loadReport, int rowsPerCall) {
  // Only the header has been judged at this point, so a file whose rows are cut short still stands
  // as kLoaded here. The final outcome is compared after the rows are read. A failed ASSERT leaves
  // this helper alone; the calling test goes on to its next source.
  ASSERT_EQ(reader.Report().outcome == LoadOutcome::kLoaded, loaded)
      << DescribeLoad(reader.Report());
  if (!loaded) {
    EXPECT_EQ(reader.Report().outcome, loadReport.outcome);
    EXPECT_EQ(reader.Width(), 0);
    return;
  }
  ASSERT_EQ(reader.Width(), image.Width());
  ASSERT_EQ(reader.Height(), image.Height());
  ASSERT_EQ(reader.BitDepth(), image.BitDepth());
  EXPECT_EQ(reader.HorizontalResolution(), image.HorizontalResolution());
  EXPECT_EQ(reader.VerticalResolution(), image.VerticalResolution());
  ASSERT_EQ(reader.PaletteSize(), image.PaletteSize());
  // Entries are compared only at depths that index a palette, though the sizes must agree at every
  // depth.
  if (image.BitDepth() <= 8) {
    for (int i = 0; i < image.PaletteSize(); ++i) {
      EXPECT_TRUE(SamePixel(reader.PaletteEntry(i), image.PaletteEntry(i))) << "entry " << i;
    }
  }
  const auto width = static_cast<std::size_t>(image.Width());
  // Rows lie back to back, width pixels each with no padding, so pixel x of the i-th row of a call
  // is at i * width + x.
  std::vector<Pixel> rows(width * static_cast<std::size_t>(rowsPerCall));
  int fileRow = 0;
  for (int count; (count = reader.ReadRows(rows.data(), rowsPerCall)) > 0;) {
    // Each call must fill the request until the picture runs out. Ten rows read seven at a time
    // come as 7, then 3, then the 0 that ends the loop.
    ASSERT_EQ(count, std::min(rowsPerCall, image.Height() - fileRow));
    for (int i = 0; i < count; ++i, ++fileRow) {
      // Rows arrive in file order, which is bottom-up in most BMP files, while PixelAt wants the
      // image's row; RowY translates between them.
      const int y = reader.RowY(fileRow);
      for (int x = 0; x < image.Width(); ++x) {
        ASSERT_TRUE(
            SamePixel(rows[static_cast<std::size_t>(i) * width + static_cast<std::size_t>(x)],
                      image.PixelAt(x, y)))
            << "pixel " << x << ", " << y;
      }
    }
  }
  // This holds for a file cut short too: the reader hands out the full height, and the rows the
  // file lacks must match what the load put in their place.
  EXPECT_EQ(fileRow, image.Height());
  // Reading may have changed the report since the first check: a load that ended in kRowsCutShort
  // must now find the same outcome and the same count of rows here.
  EXPECT_EQ(reader.Report().outcome, loadReport.outcome);
  EXPECT_EQ(reader.Report().rowsPresent, loadReport.rowsPresent);
  // Asking again after the end gives 0 rows, not an error or a repeat.
  EXPECT_EQ(reader.ReadRows(rows.data(), rowsPerCall), 0);
}

// The header queries answer in the load's words: the report a load of the same bytes starts
// with (a load cut short started as kLoaded).
void ExpectInspectionOfTheLoad(const std::string& path, const Bytes& file,
                               const LoadOptions& options, const LoadReport& loaded) {
  // A header query cannot notice missing rows, so a load that ended in kRowsCutShort is matched
  // with kLoaded; other outcomes must be equal as they are.
  const LoadOutcome started =
      loaded.outcome == LoadOutcome::kRowsCutShort ? LoadOutcome::kLoaded : loaded.outcome;
  for (const LoadReport& inspected : {InspectBmpMemory(file.data(), file.size(), options),
                                      InspectBmpFile(path.c_str(), options)}) {
    EXPECT_EQ(inspected.outcome, started) << DescribeLoad(inspected);
    EXPECT_EQ(inspected.dialect, options.dialect);
    EXPECT_EQ(inspected.headerSize, loaded.headerSize);
    EXPECT_EQ(inspected.bitCount, loaded.bitCount);
    EXPECT_EQ(inspected.compression, loaded.compression);
    EXPECT_EQ(inspected.rowsExpected, loaded.rowsExpected);
    // No row is read by a query, so this stays 0 even where the load counted rows.
    EXPECT_EQ(inspected.rowsPresent, 0);
  }
}

// One load from memory is the reference for each file and dialect. Reading uses a reader up, so
// each source gets a new one, and each takes a different number of rows per call: 1, 7 and 1000,
// from single rows to more than many pictures have.
TEST(BmpRowReaderTest, RowsAndInspectionAgreeWithTheLoadForEverySuiteAndVariantFile) {
  for (const std::string& path : SuiteAndVariantFiles()) {
    SCOPED_TRACE(path);
    const Bytes file = test::ReadFileBytes(path);
    for (const BmpDialect dialect : {BmpDialect::kStrict, BmpDialect::kCommonVariants}) {
      SCOPED_TRACE(dialect == BmpDialect::kStrict ? "strict" : "variants");
      const LoadOptions options{dialect};
      RasterImage image;
      LoadReport loadReport;
      const bool loaded = image.LoadFromMemory(file.data(), file.size(), loadReport, options);
      ExpectInspectionOfTheLoad(path, file, options, loadReport);
      BmpRowReader fromPath(path.c_str(), options);
      ExpectRowsOfTheLoad(fromPath, image, loaded, loadReport, 1);
      BmpRowReader fromMemory(file.data(), file.size(), options);
      ExpectRowsOfTheLoad(fromMemory, image, loaded, loadReport, 7);
      std::FILE* stream = std::fopen(path.c_str(), "rb");
      ASSERT_NE(stream, nullptr);
      BmpRowReader fromStream(stream, options);
      ExpectRowsOfTheLoad(fromStream, image, loaded, loadReport, 1000);
      // The stream is the caller's to close. The reader is still in scope here and is destroyed
      // afterwards, so its destructor must not close the stream a second time.
      std::fclose(stream);
    }
  }
}

TEST(BmpRowReaderTest, StrictHeaderVerdictsStayTheStrictDialects) {
  // The strict forms stay the strict dialect's.
  const std::string rle8 = test::DataFile("bmpsuite/g/pal8rle.bmp");
  // The form without options answers with a HeaderVerdict and refuses the RLE file; the form with
  // options returns a whole LoadReport, and the wider dialect accepts the same file.
  EXPECT_EQ(InspectBmpFile(rle8.c_str()), HeaderVerdict::kUnsupportedCompression);
  EXPECT_EQ(InspectBmpFile(rle8.c_str(), LoadOptions{BmpDialect::kCommonVariants}).outcome,
            LoadOutcome::kLoaded);
  EXPECT_EQ(InspectBmpFile("/nonexistent/picture.bmp", LoadOptions{}).systemError, ENOENT);
}

// Every reader of a picture reports a source it cannot have in the same words: the load, the row
// reader and the header query, from a path, memory and a stream alike.
TEST(BmpRowReaderTest, SourcesThatCannotBeOpenedReportAlike) {
  const LoadOptions options{BmpDialect::kCommonVariants, kMaxImagePixels};
  // The dialect must come back in the report even though no byte was read to judge by.
  auto expectCannotOpen = [&](const LoadReport& report, int systemError) {
    EXPECT_EQ(report.outcome, LoadOutcome::kCannotOpen);
    EXPECT_EQ(report.systemError, systemError);
    EXPECT_EQ(report.dialect, options.dialect);
  };
  // A null path counts as a file that does not exist, so both cases expect ENOENT.
  for (const char* path : {"/nonexistent/picture.bmp", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(path == nullptr ? "null path" : path);
    RasterImage image;
    LoadReport loadReport;
    EXPECT_FALSE(image.LoadFromFile(path, loadReport, options));
    expectCannotOpen(loadReport, ENOENT);
    expectCannotOpen(BmpRowReader(path, options).Report(), ENOENT);
    expectCannotOpen(InspectBmpFile(path, options), ENOENT);
  }
  RasterImage image;
  LoadReport loadReport;
  EXPECT_FALSE(image.LoadFromMemory(nullptr, 4, loadReport, options));
  // No system call fails for null memory, so the error number is 0, whatever size is passed with
  // it.
  expectCannotOpen(loadReport, 0);
  expectCannotOpen(BmpRowReader(nullptr, 4, options).Report(), 0);
  expectCannotOpen(InspectBmpMemory(nullptr, 4, options), 0);
  // The cast picks the stream constructor; a bare nullptr with options would fit the path form as
  // well. A null stream reports EBADF.
  expectCannotOpen(BmpRowReader(static_cast<std::FILE*>(nullptr), options).Report(), EBADF);
}

// A stream is read from where it stands, and stays open for the caller.
TEST(BmpRowReaderTest, StreamIsReadFromItsCurrentPosition) {
  test::BmpFields fields;
  fields.biWidth = 2;
  // One row of two 24-bit pixels: six bytes of colour and two of padding.
  fields.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
  Bytes file = test::BuildBmp(fields);
  // Three bytes before the header and one after the pixels. The offsets in the header count from
  // the start of the BMP, so the reader has to add the position where the stream stood.
  file.insert(file.begin(), 3, 'x');
  file.push_back('!');
  test::ScratchDirectory scratch;
  std::FILE* stream = std::fopen(scratch.Write("prefixed.bmp", file).c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::fseek(stream, 3, SEEK_SET), 0);
  BmpRowReader reader(stream, LoadOptions{});
  ASSERT_EQ(reader.Report().outcome, LoadOutcome::kLoaded);
  Pixel row[2];
  // Five rows are asked for but the buffer holds one, so the reader must write no more than the
  // picture has.
  ASSERT_EQ(reader.ReadRows(row, 5), 1);
  EXPECT_EQ(test::PixelBytes(row[1]), (std::array<int, 4>{4, 5, 6, 0}));
  // The next byte is the one right after the row's padding: the reader consumed the whole picture
  // and left the stream neither short of its end nor beyond it.
  EXPECT_EQ(std::fgetc(stream), '!');
  std::fclose(stream);
}

struct RefusedSource {
  const char* name;
  LoadOutcome outcome;
  // Builds the reader when the case runs, under its own trace. Some of the lambdas capture the
  // test's locals by reference, so they must be called before the test returns.
  std::function<BmpRowReader()> make;
};

// Refusals say why, as the loads do, and give no rows.
TEST(BmpRowReaderTest, RefusalsAnswerAsTheLoadAndGiveNoRows) {
  // The header declares 16384 x 16384 = 268435456 pixels, 16 times the limit of 1 << 24 below. The
  // size alone has to bring the refusal, before pixel data matters.
  const Bytes bomb = [] {
    test::BmpFields fields;
    fields.biWidth = 16384;
    fields.biHeight = 16384;
    return test::BuildBmp(fields);
  }();
  const LoadOptions limited{BmpDialect::kCommonVariants, 1 << 24};
  const Bytes notBmp = {'P', 'K', 3, 4};
  const RefusedSource cases[] = {
      {"missing file", LoadOutcome::kCannotOpen,
       [] { return BmpRowReader("/nonexistent/picture.bmp", LoadOptions{}); }},
      {"null path", LoadOutcome::kCannotOpen,
       [] { return BmpRowReader(static_cast<const char*>(nullptr), LoadOptions{}); }},
      {"null data", LoadOutcome::kCannotOpen,
       [] { return BmpRowReader(nullptr, 10, LoadOptions{}); }},
      {"null stream", LoadOutcome::kCannotOpen,
       [] { return BmpRowReader(static_cast<std::FILE*>(nullptr), LoadOptions{}); }},
      {"not a BMP", LoadOutcome::kNotBmp,
       [&] { return BmpRowReader(notBmp.data(), notBmp.size(), LoadOptions{}); }},
      {"over the caller's limit", LoadOutcome::kTooLarge,
       [&] { return BmpRowReader(bomb.data(), bomb.size(), limited); }},
  };
  for (const RefusedSource& c : cases) {
    SCOPED_TRACE(c.name);
    BmpRowReader reader = c.make();
    EXPECT_EQ(reader.Report().outcome, c.outcome);
    EXPECT_EQ(reader.Width(), 0);
    EXPECT_EQ(reader.Height(), 0);
    Pixel row[4];
    EXPECT_EQ(reader.ReadRows(row, 4), 0);
    // A refused source has no rows, so even file row 0 is outside the picture.
    EXPECT_EQ(reader.RowY(0), -1);
  }
}

// A file row's image row, bottom-up and top-down; -1 for every argument outside the picture,
// the extremes of int included.
TEST(BmpRowReaderTest, RowYOfFileRowsInAndOutsideThePicture) {
  for (const bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    test::BmpFields fields;
    fields.biWidth = 2;
    // A negative height marks a BMP stored top-down.
    fields.biHeight = topDown ? -3 : 3;
    // Three rows of eight bytes, each two pixels padded from six.
    fields.pixels.assign(24, 0);
    const Bytes file = test::BuildBmp(fields);
    const BmpRowReader reader(file.data(), file.size(), LoadOptions{BmpDialect::kCommonVariants});
    ASSERT_EQ(reader.Report().outcome, LoadOutcome::kLoaded);
    for (int fileRow = 0; fileRow < 3; ++fileRow) {
      // Bottom-up, file rows 0, 1, 2 are image rows 2, 1, 0; top-down they keep their numbers. No
      // row has been read yet, so the answer depends on the header alone.
      EXPECT_EQ(reader.RowY(fileRow), topDown ? fileRow : 2 - fileRow) << fileRow;
    }
    // -1 and 3 lie just outside the three rows. The extremes require the range check to come
    // before the arithmetic: 2 minus the smallest int would overflow.
    for (const int outside :
         {-1, 3, 4, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
      EXPECT_EQ(reader.RowY(outside), -1) << outside;
    }
  }
}

}  // namespace
}  // namespace bwshade
