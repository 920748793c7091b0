// This target resamples, fits and turns pictures byte for byte as the build machine's own build
// does: the filter weights (computed in doubles), the integer sums and the turns agree.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_files.h"
#include "targets/geometry_pictures.h"
#include "targets/native_outputs.h"

namespace bwshade::test {
namespace {

TEST(GeometryOutputTest, EveryResampledAndTurnedPictureComesOutAsTheNativeBuildWritesIt) {
  const ScratchDirectory scratch;
  const std::filesystem::path outputs = std::filesystem::u8path(scratch.Path());
  const auto written = WriteGeometryPictures(TargetInputDirectory(), outputs);
  ASSERT_FALSE(written.empty()) << "nothing resampled from " << TargetInputDirectory();
  for (const auto& name : written) {
    EXPECT_TRUE(MatchesNativeOutput(outputs / name, kGeometryFolder / name));
  }
}

}  // namespace
}  // namespace bwshade::test
