// The BMP Suite pictures that the tests ship: good, questionable and bad.
#ifndef BWSHADE_TESTS_SUPPORT_CORPUS_FILES_H
#define BWSHADE_TESTS_SUPPORT_CORPUS_FILES_H

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace bwshade::test {

// Every .bmp file of tests/data/bmpsuite/{g,q,b}, in name order.
inline std::vector<std::string> SuitePictures() {
  std::vector<std::string> paths;
  for (const char* folder : {"g", "q", "b"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(DataFile(std::string("bmpsuite/") + folder))) {
      if (entry.path().extension() == ".bmp") paths.push_back(entry.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_SUPPORT_CORPUS_FILES_H
