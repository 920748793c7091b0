// Every load says why: the outcome, the figures behind it and the phrase a host shows, for each
// kind of refusal and for pictures cut short, from files and from memory alike.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/memcheck.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::BmpFields;
using test::Bytes;

// Sets only what the cases vary and leaves the pixels alone, which is enough where the headers
// already decide the outcome.
BmpFields Picture(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                  std::uint32_t compression = 0) {
  BmpFields fields;
  fields.biWidth = width;
  fields.biHeight = height;
  fields.biBitCount = bitCount;
  fields.biCompression = compression;
  return fields;
}

// Takes the bytes by value, so the caller's copy keeps its length. A length beyond the end would
// grow the data with zeros instead of cutting it.
Bytes Cut(Bytes bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

// Three rows of 2 x 24 bits, 8 bytes each, of which the data holds rows - here whole ones.
Bytes ThreeRowPicture(std::size_t pixelBytes) {
  // A row is 2 x 3 = 6 bytes, filled up to 8. So 24 bytes hold the whole picture, 8 hold one row,
  // and 4 hold half a row, which counts as no row present.
  BmpFields fields = Picture(2, 3, 24);
  fields.pixels.assign(pixelBytes, 0x40);
  return test::BuildBmp(fields);
}

// One input with everything its report must say. The case owns its bytes, while name and
// description point at literals.
struct ReasonCase {
  const char* name;
  Bytes bytes;
  LoadOutcome outcome;
  const char* description;
  int rowsPresent;
};

std::vector<ReasonCase> ReasonCases() {
  // Starts from a well-formed picture and spoils only the first byte, so nothing but the signature
  // can be the reason for the refusal.
  Bytes notBmp = test::BuildBmp(Picture(1, 1, 24));
  notBmp[0] = 'X';
  return {
      {"loaded", ThreeRowPicture(24), LoadOutcome::kLoaded, "loaded", 3},
      {"one row of three", ThreeRowPicture(8), LoadOutcome::kRowsCutShort,
       "picture cut short: 1 of 3 rows present", 1},
      {"half a row", ThreeRowPicture(4), LoadOutcome::kRowsCutShort,
       "picture cut short: 0 of 3 rows present", 0},
      {"not a BMP", notBmp, LoadOutcome::kNotBmp, "not a BMP file (it does not start with \"BM\")",
       0},
      {"empty", Bytes{}, LoadOutcome::kTruncatedHeader, "file ends inside the BMP headers", 0},
      {"cut in the info header", Cut(ThreeRowPicture(24), 30), LoadOutcome::kTruncatedHeader,
       "file ends inside the BMP headers", 0},
      {"RLE8", test::BuildBmp(Picture(4, 4, 8, 1)), LoadOutcome::kUnsupportedCompression,
       "RLE8 at 8 bits per pixel is not read", 0},
      {"RLE4", test::BuildBmp(Picture(4, 4, 4, 2)), LoadOutcome::kUnsupportedCompression,
       "RLE4 at 4 bits per pixel is not read", 0},
      {"bit fields at 32 bits", test::BuildBmp(Picture(4, 4, 32, 3)),
       LoadOutcome::kUnsupportedCompression, "bit fields at 32 bits per pixel is not read", 0},
      {"JPEG", test::BuildBmp(Picture(4, 4, 0, 4)), LoadOutcome::kUnsupportedCompression,
       "embedded JPEG images are not read", 0},
      {"PNG", test::BuildBmp(Picture(4, 4, 0, 5)), LoadOutcome::kUnsupportedCompression,
       "embedded PNG images are not read", 0},
      {"2 bits per pixel", test::BuildBmp(Picture(4, 4, 2)), LoadOutcome::kUnsupportedBitCount,
       "2 bits per pixel is not read (1, 4, 8, 16, 24 or 32 bits are)", 0},
      {"width 0", test::BuildBmp(Picture(0, 4, 24)), LoadOutcome::kBadDimensions,
       "width or height out of range", 0},
      {"top-down", test::BuildBmp(Picture(4, -4, 24)), LoadOutcome::kBadDimensions,
       "width or height out of range", 0},
      // Behind a Windows header 3 means bit fields, at any bit count.
      {"compression 3 at 1 bit", test::BuildBmp(Picture(4, 4, 1, 3)),
       LoadOutcome::kUnsupportedCompression, "bit fields at 1 bit per pixel is not read", 0},
      {"2^20 x 2^20", test::BuildBmp(Picture(1 << 20, 1 << 20, 1)), LoadOutcome::kTooLarge,
       "picture too large (at most 2^28 pixels)", 0},
  };
}

// Runs each case from a file and from memory with a fresh image and report, so that no figure left
// by an earlier load can satisfy a check. The returned flag must agree with report.Loaded() as
// well.
TEST(LoadReportTest, EveryKindOfLoadSaysWhatItFound) {
  const test::ScratchDirectory directory;
  for (const ReasonCase& c : ReasonCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = directory.Write("picture.bmp", c.bytes);
    for (const bool fromMemory : {false, true}) {
      RasterImage image;
      LoadReport report;
      const bool loaded = fromMemory ? image.LoadFromMemory(c.bytes.data(), c.bytes.size(), report)
                                     : image.LoadFromFile(path.c_str(), report);
      EXPECT_EQ(report.outcome, c.outcome);
      EXPECT_EQ(DescribeLoad(report), c.description);
      EXPECT_EQ(report.rowsPresent, c.rowsPresent);
      EXPECT_EQ(loaded, report.Loaded());
      // The plain load's result is what the report says.
      RasterImage plain;
      // Loads without a report, so both overloads are held to the same answer.
      EXPECT_EQ(plain.LoadFromMemory(c.bytes.data(), c.bytes.size()), loaded);
    }
  }
}

// Loads the same bytes twice under different dialects: the variant reading gets as far as the
// masks and refuses those, the plain one already refuses the bit count.
TEST(LoadReportTest, TheVariantReadingNamesWhatItRefusesOfBitFields) {
  // Bit fields at 32 bits are read there, but not a mask with a hole in it.
  BmpFields fields = Picture(1, 1, 32, 3);
  // 0x00FF00FF sets bits 0 to 7 and 16 to 23 and leaves a hole at 8 to 15. The second mask is a
  // single run that fills just that hole, so the two do not overlap and the hole itself is what
  // gets refused.
  for (std::uint32_t mask : {0x00FF00FFu, 0x0000FF00u, 0u})
    test::Append32(fields.afterHeader, mask);
  fields.pixels = {1, 2, 3, 4};
  const Bytes bytes = test::BuildBmp(fields);
  RasterImage image;
  LoadReport report;
  EXPECT_FALSE(
      image.LoadFromMemory(bytes.data(), bytes.size(), report, BmpDialect::kCommonVariants));
  EXPECT_EQ(report.dialect, BmpDialect::kCommonVariants);
  EXPECT_EQ(DescribeLoad(report),
            "bit fields whose masks are not each one run of bits are not read");
  // Reuses the report on purpose: this load has to overwrite the earlier outcome and dialect, or
  // the phrase about masks would still come out.
  image.LoadFromMemory(bytes.data(), bytes.size(), report);
  EXPECT_EQ(DescribeLoad(report), "bit fields at 32 bits per pixel is not read");
}

// The scratch directory is new and nothing is written to it, so the name is sure to be missing.
// The report must keep the system's error number, from which the phrase is made.
TEST(LoadReportTest, AFileThatCannotBeOpenedGivesTheSystemsReason) {
  const test::ScratchDirectory directory;
  RasterImage image;
  LoadReport report;
  EXPECT_FALSE(image.LoadFromFile(directory.File("missing.bmp").c_str(), report));
  EXPECT_EQ(report.outcome, LoadOutcome::kCannotOpen);
  EXPECT_EQ(report.systemError, ENOENT);
  EXPECT_EQ(DescribeLoad(report), std::strerror(ENOENT));
  // After the failed load the image is still usable, as one pixel wide at 1 bit.
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.BitDepth(), 1);
}

#ifndef _WIN32
// On Linux a directory can be opened for reading and only the first read fails, with EISDIR. That
// late failure must still be reported as kCannotOpen with the system's reason, not as a file that
// ends inside its headers.
TEST(LoadReportTest, ADirectoryCannotBeRead) {
  const test::ScratchDirectory directory;
  RasterImage image;
  LoadReport report;
  EXPECT_FALSE(image.LoadFromFile(directory.Path().c_str(), report));
  EXPECT_EQ(report.outcome, LoadOutcome::kCannotOpen);
  EXPECT_EQ(DescribeLoad(report), std::strerror(EISDIR));
}
#endif

TEST(LoadReportTest, ReportsCarryTheHeaderFiguresTheyName) {
  BmpFields fields = Picture(4, 4, 32, 3);
  fields.biSize = 124;
  // 40 bytes of info header and these 84 make up the 124 that biSize claims; with fewer the file
  // would end inside its headers.
  fields.afterHeader.resize(84);
  const Bytes bytes = test::BuildBmp(fields);
  RasterImage image;
  LoadReport report;
  image.LoadFromMemory(bytes.data(), bytes.size(), report);
  EXPECT_EQ(report.headerSize, 124u);
  EXPECT_EQ(report.bitCount, 32);
  EXPECT_EQ(report.compression, 3u);
  // Without a header size the bit count settles the meaning: 3 is Huffman 1-D at 1 bit but bit
  // fields at 16, and 4 is RLE24 at 24 bits. A number with no name is shown as it is.
  EXPECT_EQ(CompressionName(3, 16), "bit fields");
  EXPECT_EQ(CompressionName(3, 1), "Huffman 1-D");
  EXPECT_EQ(CompressionName(4, 24), "RLE24");
  EXPECT_EQ(CompressionName(99, 8), "compression 99");
}

// One call of CompressionName with its expected answer. headerSize may be a size that belongs to
// no header, such as 0.
struct NamedCompression {
  std::uint32_t compression;
  std::uint16_t bitCount;
  std::uint32_t headerSize;
  const char* name;
};

// The header kind decides what 3 and 4 mean; sizes of no kind fall back to the bit count.
TEST(LoadReportTest, CompressionNamesFollowTheHeaderKind) {
  // The header outranks the bit count: 3 behind 64 bytes is Huffman 1-D even at 16 bits, and 4 at
  // 24 bits is RLE24 behind 12, 16 or 64 bytes but JPEG behind 40 or 108. Size 0 leaves it to the
  // bit count, while 200 gives JPEG at 24 bits, as the 40-byte header does.
  const NamedCompression cases[] = {
      {4, 24, 64, "RLE24"},      {4, 24, 16, "RLE24"},
      {4, 24, 12, "RLE24"},      {4, 24, 40, "JPEG"},
      {4, 0, 124, "JPEG"},       {4, 24, 108, "JPEG"},
      {5, 0, 124, "PNG"},        {5, 24, 64, "PNG"},
      {3, 1, 64, "Huffman 1-D"}, {3, 16, 64, "Huffman 1-D"},
      {3, 1, 40, "bit fields"},  {3, 32, 56, "bit fields"},
      {1, 8, 64, "RLE8"},        {6, 32, 40, "alpha bit fields"},
      {4, 24, 0, "RLE24"},       {4, 8, 0, "JPEG"},
      {4, 24, 200, "JPEG"},
  };
  for (const NamedCompression& c : cases) {
    EXPECT_EQ(CompressionName(c.compression, c.bitCount, c.headerSize), c.name)
        << c.compression << " at " << c.bitCount << " bits behind " << c.headerSize << " bytes";
  }
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The limit is set in a forked child, since it would otherwise starve every later test in this
// process. A failed expectation in the child would not reach the parent's results, so the child
// answers by exit code: 0 as expected, 1 not as expected, 2 when the limit has no effect.
TEST(LoadReportTest, StorageThatCannotBeHadIsOutOfMemory) {
  // Under memcheck the address-space limit starves the tool itself.
  if (test::UnderMemcheck()) GTEST_SKIP() << "memcheck needs the address space itself";
  // 12000 x 12000 pixels are within the size limit and need 576 MB of storage.
  const Bytes bytes = test::BuildBmp(Picture(12000, 12000, 24));
  const pid_t child = fork();
  if (child == 0) {
    // 256 MiB as soft and hard limit, well below the 576 MB the picture needs. The 512 MiB probe
    // that follows must fail too, which shows that the limit really holds.
    const rlimit limit{256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    // An emulator may hold its guest's memory apart from the limit: then nothing can be shown.
    const std::unique_ptr<char[]> probe(new (std::nothrow) char[512u << 20]);
    // _exit skips the exit handlers and the flushing of buffers copied from the parent, so no test
    // output appears twice.
    if (probe != nullptr) _exit(2);
    RasterImage image;
    LoadReport report;
    const bool loaded = image.LoadFromMemory(bytes.data(), bytes.size(), report);
    // Besides the outcome, the image must have come through the failed allocation in its small
    // state, one pixel wide with its resolution set.
    const bool asExpected = !loaded && report.outcome == LoadOutcome::kOutOfMemory &&
                            image.Width() == 1 && image.HorizontalResolution() == 2835;
    _exit(asExpected ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal, for instance after an exception nobody caught, has no exit code and
  // fails here.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "the address-space limit does not hold here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace bwshade
