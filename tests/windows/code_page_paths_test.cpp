// Paths reach the file functions in the ANSI code page. A character the code page holds names
// its file; one it lacks makes the path name no file at all, never the file that a best-fit or
// default character would name. CTest runs this program under several code pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "targets/native_outputs.h"
#include "windows/loaded_library.h"

namespace bwshade::test {
namespace {

namespace fs = std::filesystem;

struct RefusedCharacter {
  std::wstring character;
  // What a conversion without the exactness rule names instead; empty when that is no valid
  // file name on Windows.
  std::wstring laxSubstitute;
};

struct CodePageCharacters {
  UINT codePage;
  std::vector<std::wstring> held;
  std::vector<RefusedCharacter> refused;
};

const std::wstring kUnpairedSurrogate = L"\xD800";

// U+30BD (katakana so) is 0x83 0x5C in 932, its second byte a backslash. In 1252 a lax conversion
// best-fits U+0100 (A with macron) to "A" and turns U+4E2D (a CJK ideograph) into the default "?";
// in 932 it best-fits e-acute to "e"; in UTF-8 only an unpaired surrogate fails, and a lax
// conversion makes it U+FFFD.
const CodePageCharacters kCodePages[] = {
    {1252, {L"\u00E9"}, {{L"\u0100", L"A"}, {L"\u4E2D", L""}, {kUnpairedSurrogate, L""}}},
    {932, {L"\u4E2D", L"\u30BD"}, {{L"\u00E9", L"e"}, {kUnpairedSurrogate, L""}}},
    {CP_UTF8, {L"\u00E9", L"\u4E2D"}, {{kUnpairedSurrogate, L"\uFFFD"}}},
};

const CodePageCharacters* CharactersOfThisCodePage() {
  for (const CodePageCharacters& characters : kCodePages) {
    if (characters.codePage == GetACP()) return &characters;
  }
  return nullptr;
}

std::set<fs::path> FileNames(const fs::path& directory) {
  std::set<fs::path> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

class CodePagePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    characters = CharactersOfThisCodePage();
    ASSERT_NE(characters, nullptr) << "no test characters for code page " << GetACP();
    shade = TargetExport();
    ASSERT_NE(shade, nullptr);
  }

  fs::path InScratch(const std::wstring& name) const { return fs::path(scratch.Path()) / name; }

  // A copy of a target picture under a name of the test's choosing.
  fs::path CopyOfPicture(const char* picture, const std::wstring& name) const {
    const fs::path copy = InScratch(name);
    fs::copy_file(TargetInputDirectory() / picture, copy);
    return copy;
  }

  const CodePageCharacters* characters = nullptr;
  ShadeFunction shade = nullptr;
  ScratchDirectory scratch;
};

TEST_F(CodePagePathTest, RunsUnderTheCodePageCTestAskedFor) {
  const char* expected = std::getenv("BWSHADE_EXPECTED_CODE_PAGE");
  if (expected == nullptr) GTEST_SKIP() << "run outside CTest";
  EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
}

TEST_F(CodePagePathTest, HeldCharactersNameTheirFiles) {
  for (const std::wstring& character : characters->held) {
    for (const char* picture : {kEightBitPicture, kTwentyFourBitPicture}) {
      const std::wstring stem = fs::path(picture).stem().wstring();
      const fs::path input = CopyOfPicture(picture, stem + L"-in-" + character + L".bmp");
      const fs::path output = InScratch(stem + L"-out-" + character + L".bmp");
      EXPECT_EQ(shade(input.c_str(), output.c_str()), 999);
      EXPECT_TRUE(MatchesNativeOutput(output, picture));
    }
  }
}

TEST_F(CodePagePathTest, RefusedInputCharactersOpenNoFile) {
  const fs::path missingOutput = InScratch(L"from-missing.bmp");
  shade(InScratch(L"missing.bmp").c_str(), missingOutput.c_str());
  const Bytes missingInputResult = ReadFileBytes(missingOutput);
  ASSERT_FALSE(missingInputResult.empty());
  for (const RefusedCharacter& refused : characters->refused) {
    // The decoy is the file that a lax conversion would open in place of the real input.
    if (!refused.laxSubstitute.empty())
      CopyOfPicture(kTwentyFourBitPicture, L"in-" + refused.laxSubstitute);
    const fs::path output = InScratch(L"out.bmp");
    fs::remove(output);
    EXPECT_EQ(shade(InScratch(L"in-" + refused.character).c_str(), output.c_str()), 999);
    EXPECT_EQ(ReadFileBytes(output), missingInputResult)
        << "character U+" << std::hex << static_cast<unsigned>(refused.character[0]);
  }
}

TEST_F(CodePagePathTest, RefusedOutputCharactersWriteNoFile) {
  const fs::path input = CopyOfPicture(kTwentyFourBitPicture, L"in.bmp");
  for (const RefusedCharacter& refused : characters->refused) {
    const std::set<fs::path> before = FileNames(scratch.Path());
    EXPECT_EQ(shade(input.c_str(), InScratch(L"out-" + refused.character).c_str()), 999);
    EXPECT_EQ(FileNames(scratch.Path()), before)
        << "character U+" << std::hex << static_cast<unsigned>(refused.character[0]);
  }
}

}  // namespace
}  // namespace bwshade::test
