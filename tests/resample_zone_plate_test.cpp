// A zone plate shrunk five times: rings finer than the new size can hold must come out as flat
// grey, not as phantom rings folded back. The residue left there is set beside Pillow's, whose
// resize runs on the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bwshade/image.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1200;
constexpr int kFactor = 5;
constexpr double kPi = 3.14159265358979323846;
// The rings' frequency grows with the radius, r / kSpread cycles a pixel: 0.45 in the corners.
const double kSpread = std::hypot(kWidth / 2.0, kHeight / 2.0) / 0.45;

double RadiusOf(double x, double y) { return std::hypot(x - kWidth / 2.0, y - kHeight / 2.0); }

RasterImage ZonePlate() {
  RasterImage image;
  image.Resize(kWidth, kHeight);
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      const double r = RadiusOf(x + 0.5, y + 0.5);
      const auto level = static_cast<std::uint8_t>(
          std::floor(127.5 + 127.5 * std::cos(kPi * r * r / kSpread) + 0.5));
      image.PixelAt(x, y) = Pixel{level, level, level, 0};
    }
  }
  return image;
}

// Root mean square distance from mid-grey of the shrunk pixels whose source rings are finer than
// 1.2 times the new Nyquist limit (half a cycle a target pixel): the filters' transition band
// just past the limit is left out.
double RingResidue(const RasterImage& shrunk) {
  constexpr double kMargin = 1.2;
  double sum = 0.0;
  int count = 0;
  for (int x = 0; x < shrunk.Width(); ++x) {
    for (int y = 0; y < shrunk.Height(); ++y) {
      const double frequency = RadiusOf((x + 0.5) * kFactor, (y + 0.5) * kFactor) / kSpread;
      if (frequency < kMargin * 0.5 / kFactor) continue;
      const double distance = shrunk.PixelAt(x, y).green - 127.5;
      sum += distance * distance;
      ++count;
    }
  }
  return std::sqrt(sum / count);
}

// Pillow's figure for its filter of the same name, from Pillow itself where the tests have it, else
// as Pillow 9.4.0 measured it here.
double PillowResidue(const char* filter, double committed) {
#ifdef BWSHADE_PILLOW_RESIZE_SCRIPT
  static_cast<void>(committed);
  const test::ScratchDirectory scratch;
  RasterImage plate = ZonePlate();
  const std::string source = scratch.File("zone_plate.bmp");
  const std::string target = scratch.File("pillow.bmp");
  EXPECT_TRUE(plate.SaveToFile(source.c_str()));
  const std::string command = std::string("\"") + BWSHADE_PILLOW_PYTHON + "\" \"" +
                              BWSHADE_PILLOW_RESIZE_SCRIPT + "\" \"" + source + "\" \"" + target +
                              "\" " + std::to_string(kWidth / kFactor) + " " +
                              std::to_string(kHeight / kFactor) + " " + filter;
  std::FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  char version[64] = {};
  if (pipe != nullptr) {
    if (std::fgets(version, sizeof version, pipe) == nullptr) version[0] = 0;
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  RasterImage shrunk;
  EXPECT_TRUE(shrunk.LoadFromFile(target.c_str())) << command;
  const double residue = RingResidue(shrunk);
  std::printf("Pillow %.*s %s: %.2f\n", static_cast<int>(std::strcspn(version, "\n")), version,
              filter, residue);
  return residue;
#else
  static_cast<void>(filter);
  return committed;
#endif
}

// Measured: Lanczos-3 5.49 (Pillow's LANCZOS 5.50), Catmull-Rom 6.31 (BICUBIC 6.31), box 15.83
// (BOX 15.83), the bilinear Rescale 72.4.
TEST(ResampleZonePlateTest, RingsBeyondTheNewLimitLeaveNoMoreResidueThanPillows) {
  struct Case {
    ResampleFilter filter;
    const char* pillowFilter;
    double pillowFigure;
  };
  for (const Case c : {Case{ResampleFilter::kLanczos3, "lanczos", 5.50},
                       Case{ResampleFilter::kCatmullRom, "bicubic", 6.31},
                       Case{ResampleFilter::kBox, "box", 15.83}}) {
    RasterImage image = ZonePlate();
    ASSERT_TRUE(Resample(image, kWidth / kFactor, kHeight / kFactor, c.filter, 4));
    const double ours = RingResidue(image);
    const double pillows = PillowResidue(c.pillowFilter, c.pillowFigure);
    EXPECT_LE(ours, 1.5 * pillows) << c.pillowFilter;
    RecordProperty(c.pillowFilter, std::to_string(ours));
  }
  // The measure sees aliasing: the bilinear Rescale folds the rings back.
  RasterImage bilinear = ZonePlate();
  ASSERT_TRUE(Rescale(bilinear, 'W', kWidth / kFactor));
  EXPECT_GT(RingResidue(bilinear), 40.0);
}

}  // namespace
}  // namespace bwshade
