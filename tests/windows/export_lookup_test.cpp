// Hosts find the export by its undecorated name or by ordinal 1; both reach the same function.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_files.h"
#include "targets/native_outputs.h"
#include "windows/loaded_library.h"

namespace bwshade::test {
namespace {

TEST(ExportLookupTest, NameAndOrdinalOneFindTheOneExport) {
  ASSERT_NE(LoadedLibrary(), nullptr) << "LoadLibraryW failed with error " << GetLastError();
  const ShadeFunction byName = LookUpExport("BMP2BWShade");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(LookUpExport(MAKEINTRESOURCEA(1)), byName);
  EXPECT_EQ(LookUpExport(MAKEINTRESOURCEA(2)), nullptr);
}

TEST(ExportLookupTest, ThroughOrdinalOneAnEightAndATwentyFourBitPictureConvert) {
  const ShadeFunction byOrdinal = LookUpExport(MAKEINTRESOURCEA(1));
  ASSERT_NE(byOrdinal, nullptr);
  const ScratchDirectory scratch;
  for (const char* name : {"pal8.bmp", "rgb24.bmp"}) {
    const std::filesystem::path output = std::filesystem::path(scratch.Path()) / name;
    EXPECT_EQ(byOrdinal((TargetInputDirectory() / name).c_str(), output.c_str()), 999);
    EXPECT_TRUE(MatchesNativeOutput(output, name));
  }
}

}  // namespace
}  // namespace bwshade::test
