/*
 * Compares a target's output with the native build's file at the same relative path, below
 * directories fixed at build time.
 */
#include "targets/native_outputs.h"

#include <algorithm>

#include "support/test_files.h"

namespace bwshade::test {

std::filesystem::path TargetInputDirectory() {
  return std::filesystem::u8path(BWSHADE_TARGET_INPUT_DIR);
}

::testing::AssertionResult MatchesNativeOutput(const std::filesystem::path& output,
                                               const std::filesystem::path& picturePath) {
  const Bytes expected =
      ReadFileBytes(std::filesystem::u8path(BWSHADE_NATIVE_OUTPUT_DIR) / picturePath);
  // A missing file also reads as empty, so without this check two missing files would compare
  // equal and pass.
  if (expected.empty()) {
    return ::testing::AssertionFailure() << "the native build wrote nothing for " << picturePath;
  }
  const Bytes actual = ReadFileBytes(output);
  if (actual == expected) return ::testing::AssertionSuccess();
  // Stops at the shorter end: an output holding just the first 10 expected bytes parts at byte 10.
  const auto parting =
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  return ::testing::AssertionFailure()
         << output << " holds " << actual.size() << " bytes, the native output for " << picturePath
         << " " << expected.size() << "; they part at byte " << (parting.first - actual.begin());
}

}  // namespace bwshade::test
