/*
 * Crosses pictures with table forms, tones and dither methods, and writes one file per
 * combination. WriteDitheredPictures walks the inputs and picks the combinations; WriteDithered
 * carries each one through load, InstallTable, Dither and save. The file name spells out the
 * combination, so two builds running this code on the same inputs produce names that can be
 * paired. The first failure ends the whole run with an empty list.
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

// The names become part of the output file names, so they must stay distinct: two equal ones would
// make the later picture overwrite the earlier.
constexpr NamedMethod kMethods[] = {{DitherMethod::kNearest, "nearest"},
                                    {DitherMethod::kFloydSteinberg, "fs"},
                                    {DitherMethod::kAtkinson, "atkinson"},
                                    {DitherMethod::kBayer8, "bayer"},
                                    {DitherMethod::kNearestLuma, "nearest-luma"},
                                    {DitherMethod::kJarvis, "jarvis"},
                                    {DitherMethod::kStucki, "stucki"},
                                    {DitherMethod::kBurkes, "burkes"},
                                    {DitherMethod::kSierra, "sierra"},
                                    {DitherMethod::kSierra2, "sierra2"},
                                    {DitherMethod::kSierraLite, "sierra-lite"},
                                    {DitherMethod::kBlueNoise, "blue-noise"}};

// A seven-colour e-paper panel's table (black, white, green, blue, red, yellow, orange as blue,
// green, red bytes), its last colour repeated over the rest of the table.
constexpr Pixel kPanel[] = {{0, 0, 0, 0},   {255, 255, 255, 0}, {0, 255, 0, 0},  {255, 0, 0, 0},
                            {0, 0, 255, 0}, {0, 255, 255, 0},   {0, 128, 255, 0}};

// kFourGreys: a 4-bit image of the four greys 0, 85, 170 and 255, saved as a 2-bit file.
enum class Table { kStandard, kGreyRamp, kPanel, kFourGreys };

// Depth and table together decide the result, so name has to tell apart forms of equal depth, such
// as 4, 4grey and 4panel.
struct Form {
  int depth;
  Table table;
  const char* name;
};

// The standard tables, the grey ramps, 2 bits and the panel; each with gamma 2.2 and in linear
// light.
constexpr Form kForms[] = {{1, Table::kStandard, "1"},     {4, Table::kStandard, "4"},
                           {8, Table::kStandard, "8"},     {4, Table::kGreyRamp, "4grey"},
                           {8, Table::kGreyRamp, "8grey"}, {4, Table::kPanel, "4panel"},
                           {8, Table::kPanel, "8panel"},   {4, Table::kFourGreys, "2"}};
constexpr Pixel kFourGreys[] = {
    {0, 0, 0, 0}, {85, 85, 85, 0}, {170, 170, 170, 0}, {255, 255, 255, 0}};

struct Tone {
  double gamma;
  bool linear;
  const char* name;
};
// The empty name marks the untoned entry; WriteDitheredPictures tests for it to decide what the
// ordinary pictures get.
constexpr Tone kTones[] = {{1.0, false, ""}, {2.2, false, ".gamma2.2"}, {1.0, true, ".linear"}};

// The pictures dithered in every form and tone; all others at the standard depths untoned.
bool TakesEveryForm(const std::filesystem::path& picture) {
  // generic_string gives forward slashes on every platform, which these comparisons rely on.
  const std::string name = picture.generic_string();
  return name == "g/rgb24.bmp" || name == "g/pal8.bmp" || name == "q/rgba32-1.bmp";
}

// The depth change comes first, and kStandard keeps the table it leaves. The other forms then put
// their own table in its place, before Dither runs.
bool InstallTable(RasterImage& image, const Form& form) {
  if (!image.ChangeBitDepth(form.depth)) return false;
  if (form.table == Table::kGreyRamp) return image.FillGreyPalette();
  if (form.table == Table::kStandard) return true;
  if (form.table == Table::kFourGreys) return image.SetPalette(kFourGreys, 4);
  return image.SetPalette(kPanel, 7);
}

bool WriteDithered(const std::filesystem::path& input, const Form& form,
                   const DitherOptions& options, const std::filesystem::path& output) {
  RasterImage image;
  LoadReport report;
  // The result of the load is deliberately not checked: a picture that is refused still goes
  // through the remaining steps with whatever image the load left.
  image.LoadFromFile(input.string().c_str(), report, BmpDialect::kCommonVariants);
  BmpSaveOptions save;
  save.twoBit = form.table == Table::kFourGreys;
  return InstallTable(image, form) && Dither(image, options) &&
         image.SaveToFile(output.string().c_str(), save);
}

}  // namespace

std::vector<std::filesystem::path> WriteDitheredPictures(const std::filesystem::path& inputs,
                                                         const std::filesystem::path& outputs) {
  namespace fs = std::filesystem;
  // A picture that takes every form yields 8 forms x 3 tones x 12 methods = 288 files, any other 3
  // x 1 x 12 = 36.
  std::vector<fs::path> written;
  for (const auto& entry : fs::recursive_directory_iterator(inputs)) {
    if (entry.path().extension() != ".bmp") continue;
    const fs::path picture = fs::relative(entry.path(), inputs);
    fs::create_directories(outputs / picture.parent_path());
    const bool everyForm = TakesEveryForm(picture);
    for (const Form& form : kForms) {
      if (!everyForm && form.table != Table::kStandard) continue;
      for (const Tone& tone : kTones) {
        if (!everyForm && tone.name[0] != '\0') continue;
        for (const NamedMethod& named : kMethods) {
          fs::path name = picture;
          // The suffix follows the complete old name, extension included: g/pal8.bmp becomes
          // g/pal8.bmp.fs.4.gamma2.2.bmp.
          name += "." + std::string(named.name) + "." + form.name + tone.name + ".bmp";
          if (!WriteDithered(entry.path(), form,
                             DitherOptions{named.method, tone.gamma, tone.linear},
                             outputs / name)) {
            // Files written up to here stay on disk; only the list of names is given up.
            return {};
          }
          written.push_back(name);
        }
      }
    }
  }
  return written;
}

}  // namespace bwshade::test
