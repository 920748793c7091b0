// Hostile sizes: a small file or a caller asking for an enormous image must be refused before
// any large allocation. Each operation runs in a child process whose peak resident memory is
// measured with getrusage, so a refusal that first allocated (and freed) gigabytes still fails.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bwshade/bwshade.h"
#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/memcheck.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::BmpFields;
using test::BuildBmp;
using test::Bytes;
using test::ScratchDirectory;

// Generous: the refusals need a few kilobytes, the smallest wrong allocation is 1 GiB or more.
constexpr long kMemoryBoundKiB = 64 * 1024;

struct ChildOutcome {
  bool exited = false;  // the child ran to its end (no crash, no sanitizer abort)
  bool result = false;
  long peakGrowthKiB = 0;
};

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs operation in a forked child and reports its result and how far its peak memory rose.
// The child first resets its peak (inherited from this process) where Linux allows it.
ChildOutcome RunInChild(const std::function<bool()>& operation) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = PeakResidentKiB();
    const long report[2] = {operation() ? 1L : 0L, PeakResidentKiB() - before};
    const bool sent = write(channel[1], report, sizeof report) == sizeof report;
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  long report[2] = {0, 0};
  const bool received = read(channel[0], report, sizeof report) == sizeof report;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ChildOutcome outcome;
  outcome.exited = received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.result = report[0] != 0;
  outcome.peakGrowthKiB = report[1];
  return outcome;
}

// Under memcheck the tool's own memory grows in the child too, so the figure means nothing there.
void ExpectPeakGrowthBelow(const ChildOutcome& outcome, long boundKiB) {
  if (!test::UnderMemcheck()) {
    EXPECT_LT(outcome.peakGrowthKiB, boundKiB);
  }
}

void ExpectRefusedWithSmallMemory(const ChildOutcome& outcome) {
  EXPECT_TRUE(outcome.exited);
  EXPECT_FALSE(outcome.result);
  ExpectPeakGrowthBelow(outcome, kMemoryBoundKiB);
}

struct HostileHeader {
  const char* name;
  std::int32_t width;
  std::int32_t height;
  std::uint16_t bitCount;
};

// Every one of these is refused by the size limit (width below 2^26, at most 2^28 pixels):
// storing it would take gigabytes, and the rows of the last three do not fit 32 bits.
const HostileHeader kHostileHeaders[] = {
    {"100000 x 100000 at 24 bits", 100000, 100000, 24},
    {"100000 x 100000 at 16 bits", 100000, 100000, 16},
    {"100000 x 100000 at 1 bit", 100000, 100000, 1},
    {"one pixel beyond 2^28 pixels", 16385, 16384, 8},
    {"width 2^26", 1 << 26, 1, 1},
    {"row of 2^32 bits", 1 << 27, 1, 32},
    {"row of 32 x (2^31 - 1) bits", INT32_MAX, 1, 32},
    {"row of 24 x (2^31 - 1) bits, tall", INT32_MAX, INT32_MAX, 24},
};

// A 60-byte file: the headers and six bytes of pixels, far fewer than announced.
Bytes HostileFile(const HostileHeader& header) {
  BmpFields fields;
  fields.biWidth = header.width;
  fields.biHeight = header.height;
  fields.biBitCount = header.bitCount;
  fields.pixels = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  return BuildBmp(fields);
}

TEST(ResourceLimitsTest, HugeAnnouncedImagesAreRefusedWithSmallMemory) {
  ScratchDirectory scratch;
  for (const HostileHeader& header : kHostileHeaders) {
    SCOPED_TRACE(header.name);
    const Bytes file = HostileFile(header);
    ASSERT_EQ(file.size(), 60u);
    const std::string path = scratch.Write("hostile.bmp", file);
    EXPECT_EQ(InspectBmpFile(path.c_str()), HeaderVerdict::kTooLarge);
    RasterImage image;
    ExpectRefusedWithSmallMemory(RunInChild([&] { return image.LoadFromFile(path.c_str()); }));
    // The refusal resets the image to one white pixel at 1 bit.
    EXPECT_FALSE(image.LoadFromFile(path.c_str()));
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(image.Height(), 1);
    EXPECT_EQ(image.BitDepth(), 1);
  }
}

TEST(ResourceLimitsTest, ExportOfHugeAnnouncedImageWritesOnePixelWithSmallMemory) {
  ScratchDirectory scratch;
  const std::string input = scratch.Write("hostile.bmp", HostileFile(kHostileHeaders[0]));
  const std::string output = scratch.File("out.bmp");
  const std::wstring wideInput(input.begin(), input.end());
  const std::wstring wideOutput(output.begin(), output.end());
  const ChildOutcome outcome =
      RunInChild([&] { return BMP2BWShade(wideInput.c_str(), wideOutput.c_str()) != 999; });
  ExpectRefusedWithSmallMemory(outcome);
  // 54 header bytes and one padded 24-bit row of one pixel.
  EXPECT_EQ(test::ReadFileBytes(output).size(), 58u);
}

// 54 header bytes and 12 of pixels that declare far more.
Bytes DeclaringFile(std::int32_t width, std::int32_t height) {
  BmpFields fields;
  fields.biWidth = width;
  fields.biHeight = height;
  fields.pixels = Bytes(12, 0x40);
  return BuildBmp(fields);
}

const BmpDialect kDialects[] = {BmpDialect::kStrict, BmpDialect::kCommonVariants};

TEST(ResourceLimitsTest, CallersLimitRefusesTheBombBeforeAnyAllocation) {
  const Bytes bomb = DeclaringFile(16384, 16384);
  ASSERT_EQ(bomb.size(), 66u);
  for (const BmpDialect dialect : kDialects) {
    SCOPED_TRACE(dialect == BmpDialect::kStrict ? "strict" : "variants");
    const LoadOptions options{dialect, std::int64_t{1} << 24};
    LoadReport report;
    const ChildOutcome outcome = RunInChild([&] {
      RasterImage image;
      return image.LoadFromMemory(bomb.data(), bomb.size(), report, options) ||
             report.outcome != LoadOutcome::kTooLarge;
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_FALSE(outcome.result);
    ExpectPeakGrowthBelow(outcome, 16 * 1024);
    RasterImage image;
    EXPECT_FALSE(image.LoadFromMemory(bomb.data(), bomb.size(), report, options));
    EXPECT_EQ(report.outcome, LoadOutcome::kTooLarge);
    EXPECT_EQ(report.dialect, dialect);
  }
}

// A declared row of 200 MB behind 12 bytes of data: the load takes the picture's own storage
// (4 bytes a pixel) and little more, no stored row and no second row of pixels. A part row
// counts for nothing, so the row is white.
TEST(ResourceLimitsTest, DeclaredRowFarBeyondTheDataCostsOnlyThePicturesStorage) {
  const std::int32_t width = 67108863;
  const Bytes file = DeclaringFile(width, 1);
  const long pictureKiB = static_cast<long>(std::int64_t{width} * 4 / 1024);
  for (const BmpDialect dialect : kDialects) {
    SCOPED_TRACE(dialect == BmpDialect::kStrict ? "strict" : "variants");
    const ChildOutcome outcome = RunInChild([&] {
      RasterImage image;
      LoadReport report;
      return image.LoadFromMemory(file.data(), file.size(), report, LoadOptions{dialect}) &&
             report.outcome == LoadOutcome::kRowsCutShort && image.Width() == width &&
             image.PixelAt(0, 0).red == 255 && image.PixelAt(width - 1, 0).alpha == 0;
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_TRUE(outcome.result);
    // A quarter more leaves room for a sanitizer's shadow memory, not for a second row.
    ExpectPeakGrowthBelow(outcome, pictureKiB + pictureKiB / 4);
  }
}

struct LimitCase {
  std::int64_t maxPixels;
  int width;
  int height;
  bool loads;
};

// The limit counts pixels; below 1 it is 1, above the library's it is the library's.
TEST(ResourceLimitsTest, CallersLimitIsClampedToTheLibrarysRange) {
  const LimitCase cases[] = {{6, 3, 2, true},
                             {5, 3, 2, false},
                             {1, 1, 1, true},
                             {1, 2, 1, false},
                             {0, 1, 1, true},
                             {0, 2, 1, false},
                             {INT64_MIN, 1, 1, true},
                             {INT64_MIN, 1, 2, false},
                             {INT64_MAX, 16384, 16384, true},
                             {INT64_MAX, 16385, 16384, false}};
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxPixels) + " for " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    const Bytes file = DeclaringFile(c.width, c.height);
    for (const BmpDialect dialect : kDialects) {
      const LoadOptions options{dialect, c.maxPixels};
      const LoadReport inspected = InspectBmpMemory(file.data(), file.size(), options);
      EXPECT_EQ(inspected.outcome == LoadOutcome::kTooLarge, !c.loads);
      if (c.width * std::int64_t{c.height} > 1 << 24) continue;  // loading would take too long
      RasterImage image;
      LoadReport report;
      EXPECT_EQ(image.LoadFromMemory(file.data(), file.size(), report, options), c.loads);
      EXPECT_EQ(report.outcome == LoadOutcome::kTooLarge, !c.loads);
    }
  }
}

// A 66-byte file announcing one 24-bit row of 2^26 - 1 pixels (within the size limit) holds four
// of them: the export writes the whole white row, but holds no more than a few pieces of it.
TEST(ResourceLimitsTest, ExportOfAHugeRowTheFileDoesNotHoldWritesItWithSmallMemory) {
  constexpr std::int32_t kWidth = (1 << 26) - 1;
  constexpr std::uintmax_t kRowBytes = (3 * std::uintmax_t{kWidth} + 3) / 4 * 4;
  ScratchDirectory scratch;
  const Bytes file = DeclaringFile(kWidth, 1);
  ASSERT_EQ(file.size(), 66u);
  const std::string input = scratch.Write("wide.bmp", file);
  const std::string output = scratch.File("out.bmp");
  const std::wstring wideInput(input.begin(), input.end());
  const std::wstring wideOutput(output.begin(), output.end());
  const ChildOutcome outcome =
      RunInChild([&] { return BMP2BWShade(wideInput.c_str(), wideOutput.c_str()) == 999; });
  EXPECT_TRUE(outcome.exited);
  EXPECT_TRUE(outcome.result);
  ExpectPeakGrowthBelow(outcome, kMemoryBoundKiB);
  ASSERT_EQ(std::filesystem::file_size(output), 54 + kRowBytes);
  // Only whole rows count, so the four pixels held are white too; the row fill is zero.
  std::ifstream written(output, std::ios::binary);
  char first[4] = {};
  char last[4] = {};
  written.seekg(54);
  written.read(first, sizeof first);
  written.seekg(static_cast<std::streamoff>(54 + kRowBytes - sizeof last));
  written.read(last, sizeof last);
  EXPECT_EQ(Bytes(first, first + 4), Bytes(4, 0xFF));
  EXPECT_EQ(Bytes(last, last + 4), (Bytes{0xFF, 0, 0, 0}));
}

struct HostileSize {
  int width;
  int height;
};

TEST(ResourceLimitsTest, ResizeToHugeSizesIsRefusedWithSmallMemoryAndChangesNothing) {
  const HostileSize sizes[] = {{100000, 100000},   {16385, 16384}, {1 << 26, 1},
                               {INT_MAX, 1},       {1, INT_MAX},   {INT_MAX, INT_MAX},
                               {INT_MIN, INT_MIN}, {-1, 5},        {0, 0}};
  for (const HostileSize& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    RasterImage image;
    ASSERT_TRUE(image.Resize(3, 2));
    image.PixelAt(2, 1) = Pixel{1, 2, 3, 4};
    ExpectRefusedWithSmallMemory(RunInChild([&] { return image.Resize(size.width, size.height); }));
    EXPECT_FALSE(image.Resize(size.width, size.height));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.PixelAt(2, 1).red, 3);
  }
}

struct HostileRescale {
  int width;
  int height;
  char mode;
  int n;
};

TEST(ResourceLimitsTest, RescaleToHugeSizesIsRefusedWithSmallMemoryAndChangesNothing) {
  // Each asks for a side of more than 2^26 or for more than 2^28 pixels.
  const HostileRescale requests[] = {
      {100, 100, 'P', INT_MAX}, {100, 100, 'P', 1000000}, {300, 200, 'p', 8193},
      {100, 100, 'W', INT_MAX}, {1, 1, 'W', 1 << 26},     {100, 1, 'H', 1 << 24},
      {100, 1, 'H', INT_MAX},   {1, 100, 'F', INT_MAX},   {100, 100, 'F', 16385}};
  for (const HostileRescale& request : requests) {
    SCOPED_TRACE(std::string(1, request.mode) + " " + std::to_string(request.n) + " on " +
                 std::to_string(request.width) + " x " + std::to_string(request.height));
    RasterImage image;
    ASSERT_TRUE(image.Resize(request.width, request.height));
    ASSERT_TRUE(image.ChangeBitDepth(8));
    ExpectRefusedWithSmallMemory(
        RunInChild([&] { return Rescale(image, request.mode, request.n); }));
    EXPECT_FALSE(Rescale(image, request.mode, request.n));
    EXPECT_EQ(image.Width(), request.width);
    EXPECT_EQ(image.Height(), request.height);
    EXPECT_EQ(image.BitDepth(), 8);
  }
}

}  // namespace
}  // namespace bwshade

#endif  // _WIN32
