// The bytes of a8980a3 kept: the export and bmp2bw in a set of forms write exactly the reference
// outputs committed in tests/data/reference-a8980a3 (made by
// tests/support/make_reference_outputs.py with that build). A form whose bytes change on purpose
// gets its reference made again by the newer build; the script lists those forms.
#include <gtest/gtest.h>

#if !defined(_WIN32) && defined(BWSHADE_BMP2BW_PATH)
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bmp2bw_runner.h"
#include "bwshade/bwshade.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

struct Reference {
  std::string file;
  std::string input;
  std::string form;  // "export", or bmp2bw's options
};

std::vector<Reference> References() {
  std::ifstream manifest(test::DataFile("reference-a8980a3/MANIFEST.tsv"));
  std::vector<Reference> references;
  for (std::string line; std::getline(manifest, line);) {
    std::istringstream fields(line);
    Reference reference;
    std::getline(fields, reference.file, '\t');
    std::getline(fields, reference.input, '\t');
    std::getline(fields, reference.form);
    references.push_back(reference);
  }
  return references;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream words(text);
  std::vector<std::string> result;
  for (std::string word; words >> word;) result.push_back(word);
  return result;
}

TEST(ReferenceOutputsTest, ExportAndBmp2bwWriteTheReferenceBytes) {
  test::ScratchDirectory scratch;
  const std::vector<Reference> references = References();
  ASSERT_FALSE(references.empty());
  for (const Reference& reference : references) {
    SCOPED_TRACE(reference.input + ": " + reference.form);
    const std::string input = test::DataFile("bmpsuite/" + reference.input);
    const std::string output = scratch.File("out.bmp");
    if (reference.form == "export") {
      const std::wstring wideInput(input.begin(), input.end());
      const std::wstring wideOutput(output.begin(), output.end());
      BMP2BWShade(wideInput.c_str(), wideOutput.c_str());
    } else {
      std::vector<std::string> arguments = Words(reference.form);
      arguments.push_back(input);
      arguments.push_back(output);
      ASSERT_EQ(test::RunBmp2bw(arguments).exitCode, 0);
    }
    const test::Bytes expected =
        test::ReadFileBytes(test::DataFile("reference-a8980a3/" + reference.file));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(test::ReadFileBytes(output), expected);
  }
}

}  // namespace
}  // namespace bwshade

#endif  // !_WIN32 && BWSHADE_BMP2BW_PATH
