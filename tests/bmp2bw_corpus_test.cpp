// bmp2bw over every file of the BMP Suite and the variant fixtures, in a batch of one folder at a
// time: each file the common variants read in full comes out as the whole-image path converts it
// (and, where it is a plain BMP the export reads too, as the export writes it); every other file,
// cut short or refused, fails the batch with one line and has no output.
#ifdef BWSHADE_BMP2BW_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp2bw_references.h"
#include "bmp2bw_runner.h"
#include "bwshade/load_report.h"
#include "bwshade/raster_image.h"
#include "support/bmp_builder.h"

namespace bwshade::test {
namespace {

namespace fs = std::filesystem;

// A plain BMP, which the export reads as the common variants do: an info header of 40 bytes or
// more (the export takes shorter OS/2 headers for the start of a 40-byte one) that the strict
// load reads in full.
bool ExportReadsAlike(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  if (bytes.size() < 18 || Get32(bytes, 14) < 40) return false;
  RasterImage image;
  LoadReport report;
  return image.LoadFromFile(path.c_str(), report) && report.outcome == LoadOutcome::kLoaded;
}

TEST(Bmp2bwCorpusTest, EveryFileConvertsAsTheWholeImagePathOrFailsWithoutOutput) {
  for (const char* folder : {"bmpsuite/g", "bmpsuite/q", "bmpsuite/b", "variants"}) {
    SCOPED_TRACE(folder);
    std::vector<std::string> inputs;
    for (const auto& entry : fs::directory_iterator(DataFile(folder))) {
      if (entry.path().extension() == ".bmp") inputs.push_back(entry.path().string());
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    ScratchDirectory out;
    Bmp2bwRun run;
    run.arguments = {"-o", out.Path()};
    run.arguments.insert(run.arguments.end(), inputs.begin(), inputs.end());
    const Bmp2bwResult result = RunBmp2bw(run);
    std::size_t failures = 0;
    for (const std::string& input : inputs) {
      const std::string name = fs::path(input).filename().string();
      const Bytes expected = WholeImageOutput(ReadFileBytes(input));
      const bool written = FileExists(out.File(name));
      EXPECT_EQ(written, !expected.empty()) << name << "\n" << result.err;
      if (expected.empty()) {
        ++failures;
        EXPECT_NE(result.err.find(input + ": "), std::string::npos) << name;
        continue;
      }
      EXPECT_TRUE(ReadFileBytes(out.File(name)) == expected) << name;
      if (ExportReadsAlike(input)) {
        EXPECT_TRUE(ReadFileBytes(out.File(name)) == ExportOutput(ReadFileBytes(input))) << name;
      }
    }
    EXPECT_EQ(result.exitCode, failures == 0 ? 0 : 1);
    EXPECT_EQ(static_cast<std::size_t>(std::count(result.err.begin(), result.err.end(), '\n')),
              failures)
        << result.err;
  }
}

}  // namespace
}  // namespace bwshade::test

#endif  // BWSHADE_BMP2BW_PATH
