/*
 * Loads each .bmp below a directory afresh for every pairing of depth and method, reduces its
 * depth, dithers it and saves it under a name built from the pairing. The first failed step ends
 * the whole run with an empty list.
 */
#include "targets/dithered_pictures.h"

#include <string>

#include "bwshade/image.h"

namespace bwshade::test {
namespace {

struct NamedMethod {
  DitherMethod method;
  const char* name;
};

constexpr NamedMethod kMethods[] = {{DitherMethod::kNearest, "nearest"},
                                    {DitherMethod::kFloydSteinberg, "fs"},
                                    {DitherMethod::kAtkinson, "atkinson"},
                                    {DitherMethod::kBayer8, "bayer"}};

bool WriteDithered(const std::filesystem::path& input, int depth, DitherMethod method,
                   const std::filesystem::path& output) {
  RasterImage image;
  LoadReport report;
  image.LoadFromFile(input.string().c_str(), report, BmpDialect::kCommonVariants);
  // The chain stops at the first step that fails, so a picture whose depth change or dithering
  // fails is not saved.
  return image.ChangeBitDepth(depth) && Dither(image, method) &&
         image.SaveToFile(output.string().c_str());
}

}  // namespace

std::vector<std::filesystem::path> WriteDitheredPictures(const std::filesystem::path& inputs,
                                                         const std::filesystem::path& outputs) {
  namespace fs = std::filesystem;
  std::vector<fs::path> written;
  for (const auto& entry : fs::recursive_directory_iterator(inputs)) {
    if (entry.path().extension() != ".bmp") continue;
    const fs::path picture = fs::relative(entry.path(), inputs);
    fs::create_directories(outputs / picture.parent_path());
    for (const int depth : {1, 4, 8}) {
      for (const NamedMethod& named : kMethods) {
        fs::path name = picture;
        // Appends to the whole file name, extension included: g/pal8.bmp with Floyd-Steinberg at 4
        // bits becomes g/pal8.bmp.fs.4.bmp, so the twelve outputs of one picture stay apart.
        name += "." + std::string(named.name) + "." + std::to_string(depth) + ".bmp";
        if (!WriteDithered(entry.path(), depth, named.method, outputs / name)) return {};
        written.push_back(name);
      }
    }
  }
  return written;
}

}  // namespace bwshade::test
