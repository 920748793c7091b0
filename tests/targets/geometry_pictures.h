// A few pictures resampled by every filter, shrunk and grown, on one thread and on three, fitted
// to a panel and turned by every quarter, for the cross-built targets to match the build
// machine's bytes.
#ifndef BWSHADE_TESTS_TARGETS_GEOMETRY_PICTURES_H
#define BWSHADE_TESTS_TARGETS_GEOMETRY_PICTURES_H

#include <filesystem>
#include <vector>

namespace bwshade::test {

// Where the native build's resampled and turned pictures lie, below its output directory.
constexpr const char* kGeometryFolder = "geometry";

// Writes them below outputs, each at its picture's relative path with the step appended, and
// returns those relative paths; empty when any step or save failed.
std::vector<std::filesystem::path> WriteGeometryPictures(const std::filesystem::path& inputs,
                                                         const std::filesystem::path& outputs);

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_TARGETS_GEOMETRY_PICTURES_H
