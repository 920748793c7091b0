// The pictures that every target converts, and what the build machine's own build made of them
// (a test fixture writes those before the tests run).
#ifndef BWSHADE_TESTS_TARGETS_NATIVE_OUTPUTS_H
#define BWSHADE_TESTS_TARGETS_NATIVE_OUTPUTS_H

#include <gtest/gtest.h>

#include <filesystem>

namespace bwshade::test {

// The pictures under it, at paths relative to it, include these two.
constexpr const char* kEightBitPicture = "g/pal8.bmp";
constexpr const char* kTwentyFourBitPicture = "g/rgb24.bmp";

std::filesystem::path TargetInputDirectory();

// Success when the file at output holds exactly the native build's output for the picture at
// picturePath (relative to TargetInputDirectory()); otherwise says where the bytes part.
::testing::AssertionResult MatchesNativeOutput(const std::filesystem::path& output,
                                               const std::filesystem::path& picturePath);

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_TARGETS_NATIVE_OUTPUTS_H
