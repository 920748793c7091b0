// Memory at the edges: a shortage is never taken for a cut-short file (by the load, the export or
// bmp2bw), and a held picture costs what its data holds, not what its headers declare.
#include <gtest/gtest.h>

// The limits are those of a process started here: bmp2bw, or a fork of this program; cross
// builds that run no bmp2bw leave them to the native build.
#if defined(__linux__) && defined(BWSHADE_BMP2BW_PATH)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bmp2bw_runner.h"
#include "bwshade/bwshade.h"
#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/memcheck.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::BmpFields;
using test::BuildBmp;
using test::Bytes;
using test::ReadFileBytes;
using test::ScratchDirectory;

// An address-space limit leaves no room for a sanitizer's shadow memory.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BWSHADE_NO_MEMORY_LIMITS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BWSHADE_NO_MEMORY_LIMITS 1
#endif

constexpr long kHeldBoundKiB = 64 * 1024;

// A sanitizer's shadow memory counts in a run's peak too.
void ExpectPeakBelowBound(const test::Bmp2bwResult& result) {
#ifndef BWSHADE_NO_MEMORY_LIMITS
  EXPECT_LT(result.peakKiB, kHeldBoundKiB);
#else
  static_cast<void>(result);
#endif
}

#ifndef BWSHADE_NO_MEMORY_LIMITS

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A sound 24-bit picture of two rows of 12 MB each: a reader's block holds at least one row, so
// it grows to 12 MB as the data arrives, the step an address-space limit can refuse.
Bytes WidePicture() {
  BmpFields wide;
  wide.biWidth = 4000000;
  wide.biHeight = 2;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(wide.biWidth);
  wide.pixels.resize(2 * rowBytes);
  for (std::size_t i = 0; i < wide.pixels.size(); ++i) {
    wide.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
  }
  return BuildBmp(wide);
}

// Large blocks that this process freed stay in its heap (the allocator raises its thresholds
// after them) and would count as in use in every child, so they are made in children only.
void InChild(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

std::string WriteWidePicture(const ScratchDirectory& scratch) {
  const std::string path = scratch.File("wide.bmp");
  InChild([&] { scratch.Write("wide.bmp", WidePicture()); });
  return path;
}

// Compared a piece at a time, for the same reason.
bool SameFiles(const std::string& first, const std::string& second) {
  std::ifstream a(first, std::ios::binary);
  std::ifstream b(second, std::ios::binary);
  if (!a || !b) return false;
  char pieceA[65536];
  char pieceB[65536];
  for (;;) {
    a.read(pieceA, sizeof pieceA);
    b.read(pieceB, sizeof pieceB);
    if (a.gcount() != b.gcount() ||
        std::memcmp(pieceA, pieceB, static_cast<std::size_t>(a.gcount())) != 0) {
      return false;
    }
    if (a.gcount() == 0) return true;
  }
}

std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Runs operation in a forked child whose address space may grow by at most extra bytes; its
// result, a small number, comes back (-1 when the child did not end normally).
int RunUnderLimit(std::size_t extra, const std::function<int()>& operation) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const rlim_t limit = AddressSpaceInUse() + extra;
    const rlimit bound = {limit, limit};
    setrlimit(RLIMIT_AS, &bound);
    const int result = operation();
    const bool sent = write(channel[1], &result, sizeof result) == sizeof result;
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  int result = -1;
  const bool received = read(channel[0], &result, sizeof result) == sizeof result;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return received && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : -1;
}

// The limits tried, in steps, from too little for anything to enough for everything.
std::vector<std::size_t> Limits(std::size_t fromMiB, std::size_t toMiB, std::size_t stepMiB) {
  std::vector<std::size_t> limits;
  for (std::size_t mib = fromMiB; mib <= toMiB; mib += stepMiB) limits.push_back(mib * kMiB);
  return limits;
}

enum LoadResult { kLoadedInFull = 1, kRefusedForMemory = 2, kOtherwise = 3 };

TEST(MemoryShortageTest, LoadFailsForWantOfMemoryAndNeverReadsACut) {
  if (test::UnderMemcheck()) GTEST_SKIP() << "memcheck keeps its own address space";
  ScratchDirectory scratch;
  const std::string path = WriteWidePicture(scratch);
  bool refused = false;
  for (std::size_t extra : Limits(20, 80, 2)) {
    SCOPED_TRACE(extra / kMiB);
    const int result = RunUnderLimit(extra, [&] {
      RasterImage image;
      LoadReport report;
      const bool loaded = image.LoadFromFile(path.c_str(), report);
      if (loaded && report.outcome == LoadOutcome::kLoaded) return int{kLoadedInFull};
      if (!loaded && report.outcome == LoadOutcome::kOutOfMemory) return int{kRefusedForMemory};
      return int{kOtherwise};
    });
    EXPECT_TRUE(result == kLoadedInFull || result == kRefusedForMemory) << result;
    refused = refused || result == kRefusedForMemory;
  }
  EXPECT_TRUE(refused) << "no limit was tight enough";
}

TEST(MemoryShortageTest, ExportWritesTheFailureFormNotACutPicture) {
  if (test::UnderMemcheck()) GTEST_SKIP() << "memcheck keeps its own address space";
  ScratchDirectory scratch;
  const std::string input = WriteWidePicture(scratch);
  const std::wstring wideInput(input.begin(), input.end());
  const auto exportTo = [&](const std::string& from, const std::string& to) {
    const std::wstring wideFrom(from.begin(), from.end());
    const std::wstring wideTo(to.begin(), to.end());
    return BMP2BWShade(wideFrom.c_str(), wideTo.c_str());
  };
  const std::string complete = scratch.File("complete.bmp");
  const std::string onePixel = scratch.File("one-pixel.bmp");
  InChild([&] { exportTo(input, complete); });
  exportTo(scratch.File("missing.bmp"), onePixel);
  ASSERT_GT(std::filesystem::file_size(complete), std::filesystem::file_size(onePixel));
  const std::string output = scratch.File("out.bmp");
  bool refused = false;
  for (std::size_t extra : Limits(4, 60, 2)) {
    SCOPED_TRACE(extra / kMiB);
    std::filesystem::remove(output);
    EXPECT_EQ(RunUnderLimit(extra, [&] { return exportTo(input, output); }), 999);
    // The failure form at the input's resolution: one white pixel, as large as any other.
    RasterImage written;
    const bool failureForm =
        std::filesystem::file_size(output) == std::filesystem::file_size(onePixel) &&
        written.LoadFromFile(output.c_str()) && written.Width() == 1 && written.Height() == 1 &&
        written.PixelValue(0, 0).red == 255;
    EXPECT_TRUE(SameFiles(output, complete) || failureForm)
        << std::filesystem::file_size(output) << " bytes";
    refused = refused || failureForm;
  }
  EXPECT_TRUE(refused) << "no limit was tight enough";
}

TEST(MemoryShortageTest, Bmp2bwSaysTheMemoryRanOutAndWritesNothing) {
  ScratchDirectory scratch;
  const std::string input = WriteWidePicture(scratch);
  const std::string complete = scratch.File("complete.bmp");
  ASSERT_EQ(test::RunBmp2bw({input, complete}).exitCode, 0);
  const std::string output = scratch.File("out.bmp");
  bool refused = false;
  for (std::size_t limit : Limits(24, 120, 4)) {
    SCOPED_TRACE(limit / kMiB);
    std::filesystem::remove(output);
    test::Bmp2bwRun run;
    run.arguments = {input, output};
    run.addressSpace = limit;
    const test::Bmp2bwResult result = test::RunBmp2bw(run);
    EXPECT_EQ(result.err.find("cut short"), std::string::npos) << result.err;
    if (result.exitCode == 0) {
      EXPECT_TRUE(SameFiles(output, complete));
    } else {
      EXPECT_EQ(result.exitCode, 1) << result.err;
      EXPECT_FALSE(test::FileExists(output));
      refused = refused || result.err.find("not enough memory") != std::string::npos;
    }
  }
  EXPECT_TRUE(refused) << "no limit was tight enough";
}

#endif  // BWSHADE_NO_MEMORY_LIMITS

// A 66-byte file that declares 16384 x height pixels (16384 unless less is asked for) and holds
// 12 bytes of them.
Bytes HugeDeclared(bool topDown, int height = 16384) {
  BmpFields huge;
  huge.biWidth = 16384;
  huge.biHeight = topDown ? -height : height;
  huge.pixels.assign(12, 0x80);
  return BuildBmp(huge);
}

struct HeldCase {
  const char* name;
  std::vector<std::string> options;
};

// Every form that holds the picture somewhere: the rescale, error diffusion of top-down rows and
// run-length rows in the other order.
const HeldCase kHeldCases[] = {
    {"fit", {"--fit", "100"}},
    {"fit to nearly the whole size, dithered",
     {"--fit", "16383", "--depth", "1", "--dither", "atkinson"}},
    {"Floyd-Steinberg", {"--depth", "1", "--dither", "fs"}},
    {"Atkinson at 4 bits", {"--depth", "4", "--dither", "atkinson"}},
    {"RLE8", {"--depth", "8", "--rle"}},
    {"RLE4 dithered", {"--depth", "4", "--rle", "--dither", "fs"}},
    {"grey Floyd-Steinberg written top-down", {"--depth", "8", "--grey", "--top-down"}},
};

class HeldMemoryTest : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldMemoryTest, DeclaredPictureWithoutDataCostsLittle) {
  if (test::UnderMemcheck()) GTEST_SKIP() << "memcheck's own memory counts in the figure";
  ScratchDirectory scratch;
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    const std::string input = scratch.Write("huge.bmp", HugeDeclared(topDown));
    ASSERT_EQ(test::ReadFileBytes(input).size(), 66u);
    std::vector<std::string> arguments = GetParam().options;
    arguments.push_back(input);
    arguments.push_back(scratch.File("out.bmp"));
    const test::Bmp2bwResult result = test::RunBmp2bw(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cut short"), std::string::npos) << result.err;
    EXPECT_FALSE(test::FileExists(scratch.File("out.bmp")));
    ExpectPeakBelowBound(result);
  }
}

TEST_P(HeldMemoryTest, EightAtOnceCostLittleInAll) {
  if (test::UnderMemcheck()) GTEST_SKIP() << "memcheck's own memory counts in the figure";
  ScratchDirectory scratch;
  std::vector<std::string> arguments = GetParam().options;
  for (const char* word : {"-j", "8", "-o"}) arguments.push_back(word);
  arguments.push_back(scratch.Path() + "/out");
  std::filesystem::create_directory(scratch.Path() + "/out");
  for (int i = 0; i < 8; ++i) {
    arguments.push_back(
        scratch.Write("huge" + std::to_string(i) + ".bmp", HugeDeclared(i % 2 == 1)));
  }
  const test::Bmp2bwResult result = test::RunBmp2bw(arguments);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path() + "/out"));
  ExpectPeakBelowBound(result);
}

// A cut picture kept with --keep-partial holds what its data holds and one filler row, where its
// rows are written as they are formed (a bottom-up output) and where it is turned a quarter.
// 2048 rows: 128 MiB if held, and quick to write.
TEST(HeldMemoryTest, KeptCutPictureCostsWhatItsDataHolds) {
  if (test::UnderMemcheck()) GTEST_SKIP() << "memcheck's own memory counts in the figure";
  ScratchDirectory scratch;
  const std::string input = scratch.Write("huge.bmp", HugeDeclared(true, 2048));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--depth", "1", "--dither", "fs"},
        std::vector<std::string>{"--depth", "8", "--rle"},
        std::vector<std::string>{"--rotate", "90"},
        std::vector<std::string>{"--rotate", "270", "--depth", "1", "--dither", "fs"}}) {
    SCOPED_TRACE(options.front() + " " + options[1]);
    std::vector<std::string> arguments = options;
    for (const std::string& word :
         {std::string("--keep-partial"), input, scratch.File("out.bmp")}) {
      arguments.push_back(word);
    }
    const test::Bmp2bwResult result = test::RunBmp2bw(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ExpectPeakBelowBound(result);
    // Its headers are those of the whole picture; a load would take 1 GiB here.
    const LoadReport report =
        InspectBmpFile(scratch.File("out.bmp").c_str(), LoadOptions{BmpDialect::kCommonVariants});
    EXPECT_EQ(report.outcome, LoadOutcome::kLoaded);
    EXPECT_EQ(report.rowsExpected, options.front() == "--rotate" ? 16384 : 2048);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryHeldForm, HeldMemoryTest, testing::ValuesIn(kHeldCases),
                         [](const testing::TestParamInfo<HeldCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace bwshade

#endif  // __linux__ && BWSHADE_BMP2BW_PATH
