// Every picture under a directory dithered by each method to 1, 4 and 8 bits with the standard
// tables, and a few of them also to the grey ramps and a seven-colour panel's table, each with
// gamma and in linear light, for the cross-built targets to match the build machine's bytes.
#ifndef BWSHADE_TESTS_TARGETS_DITHERED_PICTURES_H
#define BWSHADE_TESTS_TARGETS_DITHERED_PICTURES_H

#include <filesystem>
#include <vector>

namespace bwshade::test {

// Where the native build's dithered pictures lie, below its output directory.
constexpr const char* kDitheredFolder = "dithered";

// Writes, for every .bmp file below inputs, what a common-variants load (or the image a refused
// load leaves), ChangeBitDepth, Dither and a save make of it, to outputs at the picture's
// relative path with the method and depth appended. Returns those relative paths; empty when
// any save failed.
std::vector<std::filesystem::path> WriteDitheredPictures(const std::filesystem::path& inputs,
                                                         const std::filesystem::path& outputs);

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_TARGETS_DITHERED_PICTURES_H
