// Turning the export's wide paths into the narrow form the platform's file functions take.
#ifndef BWSHADE_EXPORT_PATH_CONVERSION_H
#define BWSHADE_EXPORT_PATH_CONVERSION_H

#include <memory>

namespace bwshade {

// Null for a null path (or when no buffer can be had). A path that cannot be converted exactly
// comes back empty, so that it names no file rather than a different one.
std::unique_ptr<char[]> ToNarrowPath(const wchar_t* path);

}  // namespace bwshade

#endif  // BWSHADE_EXPORT_PATH_CONVERSION_H
