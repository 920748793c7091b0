/*
 * Applies a fixed list of named geometry steps to a few pictures and saves each result under a
 * name built from picture and step. Steps() makes the list as callables that change an image in
 * place, so WriteGeometryPictures loads the picture afresh for every step. Any failed load, step
 * or save gives an empty list.
 */
#include "targets/geometry_pictures.h"

#include <functional>
#include <string>

#include "bwshade/image.h"

namespace bwshade::test {
namespace {

// Indexed, 16-, 24- and 32-bit pictures (the last with alpha).
constexpr const char* kPictures[] = {"g/pal1.bmp", "g/pal8.bmp", "g/rgb16.bmp", "g/rgb24.bmp",
                                     "g/rgb32.bmp"};

struct NamedFilter {
  ResampleFilter filter;
  const char* name;
};

constexpr NamedFilter kFilters[] = {{ResampleFilter::kBox, "box"},
                                    {ResampleFilter::kTriangle, "triangle"},
                                    {ResampleFilter::kCatmullRom, "catmull-rom"},
                                    {ResampleFilter::kLanczos3, "lanczos"}};

using Step = std::function<bool(RasterImage&)>;

struct NamedStep {
  std::string name;
  Step step;
};

// Four filters x two thread counts x two sizes make 16 steps; two fits and three turns bring them
// to 21 per picture.
std::vector<NamedStep> Steps() {
  std::vector<NamedStep> steps;
  for (const NamedFilter& named : kFilters) {
    for (const int threads : {1, 3}) {
      const std::string suffix = std::string(named.name) + "." + std::to_string(threads);
      // The lambdas run after this loop is over, so they capture by value; references to filter or
      // threads would dangle.
      const ResampleFilter filter = named.filter;
      steps.push_back({"shrunk." + suffix, [=](RasterImage& image) {
                         return Resample(image, 37, 23, filter, threads);
                       }});
      steps.push_back({"grown." + suffix, [=](RasterImage& image) {
                         return Resample(image, 201, 101, filter, threads);
                       }});
    }
  }
  steps.push_back({"padded", [](RasterImage& image) { return FitToBox(image, 40, 40); }});
  steps.push_back({"cropped", [](RasterImage& image) {
                     FitOptions options;
                     options.crop = true;
                     return FitToBox(image, 40, 40, options);
                   }});
  for (const int turns : {1, 2, 3}) {
    steps.push_back({"turned" + std::to_string(turns * 90),
                     [=](RasterImage& image) { return Rotate(image, turns); }});
  }
  return steps;
}

}  // namespace

std::vector<std::filesystem::path> WriteGeometryPictures(const std::filesystem::path& inputs,
                                                         const std::filesystem::path& outputs) {
  namespace fs = std::filesystem;
  std::vector<fs::path> written;
  for (const char* picture : kPictures) {
    fs::create_directories(outputs / fs::path(picture).parent_path());
    for (const NamedStep& named : Steps()) {
      RasterImage image;
      // Unlike the dithered pictures, a refused load ends the run here.
      if (!image.LoadFromFile((inputs / picture).string().c_str())) return {};
      fs::path name = picture;
      name += "." + named.name + ".bmp";
      // The step runs before the save, and a failed step leaves no file. A finished one is named
      // like g/pal8.bmp.shrunk.box.3.bmp.
      if (!named.step(image) || !image.SaveToFile((outputs / name).string().c_str())) return {};
      written.push_back(name);
    }
  }
  return written;
}

}  // namespace bwshade::test
