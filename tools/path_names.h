// File names taken apart and put together as text, '/' (and on Windows also '\') separating.
#ifndef BWSHADE_TOOLS_PATH_NAMES_H
#define BWSHADE_TOOLS_PATH_NAMES_H

#include <string>

namespace bmp2bw {

// The last component: "b.bmp" of "a/b.bmp".
std::string BaseName(const std::string& path);
// All but the last component: "a" of "a/b.bmp", "." of "b.bmp", "/" of "/b.bmp".
std::string DirectoryOf(const std::string& path);
std::string JoinPath(const std::string& directory, const std::string& name);
bool IsAbsolute(const std::string& path);

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_PATH_NAMES_H
