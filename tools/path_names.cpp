/*
 * Splits and joins paths purely as text, without asking the file system. One separator set, fixed
 * when compiling, serves both the search for the last component and the tests for a leading or
 * trailing separator.
 */
#include "tools/path_names.h"

namespace bmp2bw {
namespace {

#ifdef _WIN32
const char kSeparators[] = "/\\";
#else
const char kSeparators[] = "/";
#endif

bool IsSeparator(char c) {
  for (const char* s = kSeparators; *s != '\0'; ++s) {
    if (c == *s) return true;
  }
  return false;
}

}  // namespace

std::string BaseName(const std::string& path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  if (separator == std::string::npos) return ".";
  return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  // An empty directory adds no separator: "/" + name would make a relative name absolute.
  if (directory.empty() || IsSeparator(directory.back())) return directory + name;
  return directory + "/" + name;
}

bool IsAbsolute(const std::string& path) {
#ifdef _WIN32
  if (path.size() >= 2 && path[1] == ':') return true;
#endif
  return !path.empty() && IsSeparator(path[0]);
}

}  // namespace bmp2bw
