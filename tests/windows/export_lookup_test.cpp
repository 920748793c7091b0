// Hosts find the export by its undecorated name or by ordinal 1; both reach the same function.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_files.h"
#include "targets/native_outputs.h"
#include "windows/loaded_library.h"

namespace bwshade::test {
namespace {

TEST(ExportLookupTest, NameAndOrdinalOneFindTheOneExport) {
  // LookUpExport also returns null when the DLL did not load, so this is asserted first to keep
  // that apart from a missing export.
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
  for (const char* picture : {kEightBitPicture, kTwentyFourBitPicture}) {
    const auto output =
        std::filesystem::path(scratch.Path()) / std::filesystem::path(picture).filename();
    // 999 also comes back when nothing could be opened or written, so this only pins the return
    // value; comparing the written file below is what shows that the conversion worked.
    EXPECT_EQ(byOrdinal((TargetInputDirectory() / picture).c_str(), output.c_str()), 999);
    EXPECT_TRUE(MatchesNativeOutput(output, picture));
  }
}

}  // namespace
}  // namespace bwshade::test
