// The wide-to-UTF-8 path conversion of POSIX systems, alone and through the export. Windows
// converts through its ANSI code page instead and is tested with the Windows build.
#ifndef _WIN32

#include "export/path_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bwshade/bwshade.h"
#include "support/bmp_builder.h"

namespace bwshade {
namespace {

using test::BmpFields;
using test::BuildBmp;
using test::Bytes;

std::string Narrow(const std::wstring& path) {
  const auto narrow = ToNarrowPath(path.c_str());
  EXPECT_NE(narrow, nullptr);
  return narrow != nullptr ? std::string(narrow.get()) : std::string("<null>");
}

TEST(PathConversionTest, NullStaysNull) { EXPECT_EQ(ToNarrowPath(nullptr), nullptr); }

TEST(PathConversionTest, ScalarValuesBecomeTheirUtf8Bytes) {
  struct Case {
    std::wstring wide;
    std::string narrow;
  };
  const Case cases[] = {
      {L"", ""},
      {L"/tmp/picture 1.bmp", "/tmp/picture 1.bmp"},
      {std::wstring(1, wchar_t{0x7F}), "\x7F"},
      {std::wstring(1, wchar_t{0x80}), "\xC2\x80"},
      {L"caf\u00E9.bmp", "caf\xC3\xA9.bmp"},
      {std::wstring(1, wchar_t{0x7FF}), "\xDF\xBF"},
      {std::wstring(1, wchar_t{0x800}), "\xE0\xA0\x80"},
      {L"\u20AC", "\xE2\x82\xAC"},
      {std::wstring(1, wchar_t{0xD7FF}), "\xED\x9F\xBF"},
      {std::wstring(1, wchar_t{0xE000}), "\xEE\x80\x80"},
      {std::wstring(1, wchar_t{0xFFFF}), "\xEF\xBF\xBF"},
      {std::wstring(1, wchar_t{0x10000}), "\xF0\x90\x80\x80"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::wstring(1, wchar_t{0x10FFFF}), "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Narrow(c.wide), c.narrow);
}

TEST(PathConversionTest, EveryValidPathFitsTheBuffer) {
  const std::wstring longest(4000, wchar_t{0x1F600});
  std::string expected;
  for (int i = 0; i < 4000; ++i) expected += "\xF0\x9F\x98\x80";
  EXPECT_EQ(Narrow(longest), expected);
}

TEST(PathConversionTest, ValuesThatAreNoScalarValueEmptyThePath) {
  for (const wchar_t bad : {wchar_t{0xD800}, wchar_t{0xDBFF}, wchar_t{0xDC00}, wchar_t{0xDFFF},
                            wchar_t{0x110000}, wchar_t{0x7FFFFFFF}, static_cast<wchar_t>(-1)}) {
    EXPECT_EQ(Narrow(std::wstring(L"in") + bad + L".bmp"), "") << static_cast<long>(bad);
    EXPECT_EQ(Narrow(std::wstring(1, bad)), "") << static_cast<long>(bad);
  }
}

class PathExportTest : public ::testing::Test {
 protected:
  // The scratch path as wide characters; it is plain ASCII.
  std::wstring WideScratch() const {
    return std::wstring(scratch.Path().begin(), scratch.Path().end()) + L"/";
  }

  test::ScratchDirectory scratch;
};

TEST_F(PathExportTest, NonAsciiNamesOpenAndCreateTheNamedFiles) {
  BmpFields fields;
  fields.pixels = {10, 20, 30, 0};
  const Bytes input = BuildBmp(fields);
  // Two-, three- and four-byte characters in both names.
  scratch.Write("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.bmp", input);
  const std::wstring in = WideScratch() + L"\u00E9t\u00E9 \u20AC \U0001F600.bmp";
  const std::wstring out = WideScratch() + L"\u00F6\u4E2D\U0001F308.bmp";
  EXPECT_EQ(BMP2BWShade(in.c_str(), out.c_str()), 999);
  // A one-pixel picture is kept as it is, so the output holds the input's pixel.
  EXPECT_EQ(test::ReadFileBytes(scratch.File("\xC3\xB6\xE4\xB8\xAD\xF0\x9F\x8C\x88.bmp")), input);
}

TEST_F(PathExportTest, InconvertibleNamesNameNoFile) {
  BmpFields fields;
  fields.pixels = {10, 20, 30, 0};
  const Bytes input = BuildBmp(fields);
  // The names that dropping or replacing the bad value would give exist; neither may be used.
  scratch.Write("ab.bmp", input);
  scratch.Write("a?b.bmp", input);
  scratch.Write(
      "a\xEF\xBF\xBD"
      "b.bmp",
      input);
  const std::wstring badInput = WideScratch() + L"a" + wchar_t{0xD800} + L"b.bmp";
  const std::wstring out = WideScratch() + L"out.bmp";
  EXPECT_EQ(BMP2BWShade(badInput.c_str(), out.c_str()), 999);
  BmpFields white;
  white.biXPelsPerMeter = white.biYPelsPerMeter = 3780;
  white.pixels = {255, 255, 255, 0};
  EXPECT_EQ(test::ReadFileBytes(scratch.File("out.bmp")), BuildBmp(white));

  const std::wstring goodInput = WideScratch() + L"ab.bmp";
  for (const wchar_t bad : {wchar_t{0xDFFF}, wchar_t{0x110000}}) {
    const std::wstring badOutput = WideScratch() + L"o" + bad + L"ut.bmp";
    EXPECT_EQ(BMP2BWShade(goodInput.c_str(), badOutput.c_str()), 999);
  }
  EXPECT_EQ(test::ReadFileBytes(scratch.File("out.bmp")), BuildBmp(white));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
    ++files;
  }
  EXPECT_EQ(files, 4);  // the three inputs and the one good output
}

}  // namespace
}  // namespace bwshade

#endif  // _WIN32
