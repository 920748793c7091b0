// Writes what the export makes of every picture under INPUT_DIRECTORY into OUTPUT_DIRECTORY, at
// the same relative paths, and the pictures dithered into its folder "dithered" and resampled and
// turned into "geometry", checking nothing itself. Built natively, it gives the bytes that the
// cross-built targets must write for the same pictures.
//   shade_outputs INPUT_DIRECTORY OUTPUT_DIRECTORY
#include <cstdio>
#include <filesystem>

#include "bwshade/bwshade.h"
#include "targets/dithered_pictures.h"
#include "targets/geometry_pictures.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 3) {
    std::fputs("usage: shade_outputs INPUT_DIRECTORY OUTPUT_DIRECTORY\n", stderr);
    return 2;
  }
  const fs::path inputs = argv[1];
  const fs::path outputs = argv[2];
  for (const auto& entry : fs::recursive_directory_iterator(inputs)) {
    if (entry.path().extension() != ".bmp") continue;
    const fs::path output = outputs / fs::relative(entry.path(), inputs);
    fs::create_directories(output.parent_path());
    BMP2BWShade(entry.path().wstring().c_str(), output.wstring().c_str());
  }
  const bool dithered =
      !bwshade::test::WriteDitheredPictures(inputs, outputs / bwshade::test::kDitheredFolder)
           .empty();
  const bool turned =
      !bwshade::test::WriteGeometryPictures(inputs, outputs / bwshade::test::kGeometryFolder)
           .empty();
  return dithered && turned ? 0 : 1;
}
