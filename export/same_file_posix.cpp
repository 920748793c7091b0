/*
 * Follows links with stat and compares device and inode together, since inode numbers repeat
 * across devices; a failed stat gives false.
 */
#include <sys/stat.h>

#include "export/same_file.h"

namespace bwshade {

bool NameSameFile(const char* first, const char* second) {
  if (first == nullptr || second == nullptr) return false;
  struct stat firstStatus;
  struct stat secondStatus;
  return stat(first, &firstStatus) == 0 && stat(second, &secondStatus) == 0 &&
         firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

}  // namespace bwshade
