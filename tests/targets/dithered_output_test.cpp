// This target dithers the pictures byte for byte as the build machine's own build does: the
// integer diffusion, the ordered thresholds, the tone tables and the nearest colours agree across
// targets.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_files.h"
#include "targets/dithered_pictures.h"
#include "targets/native_outputs.h"

namespace bwshade::test {
namespace {

TEST(DitheredOutputTest, EveryDitheredPictureComesOutAsTheNativeBuildWritesIt) {
  const ScratchDirectory scratch;
  const std::filesystem::path outputs = std::filesystem::u8path(scratch.Path());
  const auto written = WriteDitheredPictures(TargetInputDirectory(), outputs);
  ASSERT_FALSE(written.empty()) << "nothing dithered from " << TargetInputDirectory();
  for (const auto& name : written) {
    EXPECT_TRUE(MatchesNativeOutput(outputs / name, kDitheredFolder / name));
  }
}

}  // namespace
}  // namespace bwshade::test
