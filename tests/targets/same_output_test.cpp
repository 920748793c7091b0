// This target writes, byte for byte, what the build machine's own build writes for the same
// pictures: decoding at each depth, the shade threshold and the encoding agree across targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_files.h"
#include "targets/native_outputs.h"
#include "targets/target_export.h"

namespace bwshade::test {
namespace {

TEST(SameOutputTest, EveryPictureComesOutAsTheNativeBuildWritesIt) {
  const ShadeFunction shade = TargetExport();
  ASSERT_NE(shade, nullptr);
  const ScratchDirectory scratch;
  bool anyPicture = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TargetInputDirectory())) {
    if (entry.path().extension() != ".bmp") continue;
    const auto picture = std::filesystem::relative(entry.path(), TargetInputDirectory());
    const auto output = std::filesystem::path(scratch.Path()) / picture;
    std::filesystem::create_directories(output.parent_path());
    EXPECT_EQ(shade(entry.path().wstring().c_str(), output.wstring().c_str()), 999);
    EXPECT_TRUE(MatchesNativeOutput(output, picture));
    anyPicture = true;
  }
  EXPECT_TRUE(anyPicture) << "no pictures in " << TargetInputDirectory();
}

}  // namespace
}  // namespace bwshade::test
