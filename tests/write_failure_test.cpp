// Saves that cannot succeed must say so, leave no file behind where none could be made, and
// leave the image as it was: a later save to a good path writes the same bytes as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bwshade/bwshade.h"
#include "bwshade/image.h"
#include "support/test_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bwshade {
namespace {

using test::Bytes;
using test::FileExists;
using test::ReadFileBytes;
using test::ScratchDirectory;

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// Large enough that the rows overflow the stream's buffer, so writes fail before the close.
void PaintGradient(RasterImage& image) {
  ASSERT_TRUE(image.Resize(97, 61));
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      image.PixelAt(x, y) =
          Pixel{static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 7),
                static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(x)};
    }
  }
}

// Paths that no save can write to. /dev/full and the directory exist before and after; the
// missing directory must not appear.
struct UnwritablePath {
  std::string description;
  std::string path;
};

std::vector<UnwritablePath> UnwritablePaths(const ScratchDirectory& scratch) {
  std::vector<UnwritablePath> paths = {
      {"missing directory", scratch.File("missing/out.bmp")},
      {"path is a directory", scratch.Path()},
  };
#ifndef _WIN32
  paths.push_back({"full device", "/dev/full"});
#endif
  return paths;
}

class WriteFailureAtDepthTest : public ::testing::TestWithParam<int> {};

TEST_P(WriteFailureAtDepthTest, FailedSavesReportFalseAndLeaveTheImageSavable) {
  ScratchDirectory scratch;
  RasterImage image;
  PaintGradient(image);
  ASSERT_TRUE(image.ChangeBitDepth(GetParam()));
  const std::string good = scratch.File("good.bmp");
  ASSERT_TRUE(image.SaveToFile(good.c_str()));
  const Bytes before = ReadFileBytes(good);
  ASSERT_FALSE(before.empty());

  for (const UnwritablePath& target : UnwritablePaths(scratch)) {
    SCOPED_TRACE(target.description);
    const bool existed = FileExists(target.path);
    EXPECT_FALSE(image.SaveToFile(target.path.c_str()));
    EXPECT_EQ(FileExists(target.path), existed);
  }

  const std::string again = scratch.File("again.bmp");
  ASSERT_TRUE(image.SaveToFile(again.c_str()));
  EXPECT_EQ(ReadFileBytes(again), before);
  EXPECT_EQ(image.Width(), 97);
  EXPECT_EQ(image.BitDepth(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, WriteFailureAtDepthTest,
                         ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(WriteFailureTest, ReadOnlyDirectoryRefusesTheSave) {
#ifdef _WIN32
  GTEST_SKIP() << "directory permissions are POSIX";
#else
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  ScratchDirectory scratch;
  const std::string directory = scratch.File("read-only");
  ASSERT_TRUE(std::filesystem::create_directory(directory));
  ASSERT_EQ(chmod(directory.c_str(), 0555), 0);
  RasterImage image;
  PaintGradient(image);
  const std::string target = directory + "/out.bmp";
  EXPECT_FALSE(image.SaveToFile(target.c_str()));
  EXPECT_FALSE(FileExists(target));
  chmod(directory.c_str(), 0755);  // so that the scratch directory can be removed
#endif
}

TEST(WriteFailureTest, ExportToUnwritablePathsReturns999AndWritesNothing) {
  ScratchDirectory scratch;
  RasterImage source;
  PaintGradient(source);
  const std::string input = scratch.File("in.bmp");
  ASSERT_TRUE(source.SaveToFile(input.c_str()));
  const std::wstring wideInput = Wide(input);

  for (const UnwritablePath& target : UnwritablePaths(scratch)) {
    SCOPED_TRACE(target.description);
    const bool existed = FileExists(target.path);
    EXPECT_EQ(BMP2BWShade(wideInput.c_str(), Wide(target.path).c_str()), 999);
    EXPECT_EQ(FileExists(target.path), existed);
  }
  // The export holds nothing between calls: a good output still gets the whole picture.
  const std::string good = scratch.File("out.bmp");
  EXPECT_EQ(BMP2BWShade(wideInput.c_str(), Wide(good).c_str()), 999);
  RasterImage output;
  ASSERT_TRUE(output.LoadFromFile(good.c_str()));
  EXPECT_EQ(output.Width(), 97);
  EXPECT_EQ(output.Height(), 61);
}

}  // namespace
}  // namespace bwshade
