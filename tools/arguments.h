// The command line of bmp2bw, parsed into what to do.
#ifndef BWSHADE_TOOLS_ARGUMENTS_H
#define BWSHADE_TOOLS_ARGUMENTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/output_form.h"

namespace bmp2bw {

struct Arguments {
  bool batch = false;  // -o given, even with an empty directory name
  std::string outputDirectory;
  std::vector<std::string> files;
  int jobs = 0;  // 0: one per core
  bool inPlace = false;
  bool skipExisting = false;
  bool keepPartial = false;
  bool quiet = false;
  std::int64_t maxPixels = 0;  // 0: the library's limit
  OutputForm form;
};

enum class Parse { kRun, kHelp, kVersion, kError };

// Fills arguments from the words after the program's name; on kError, `complaint` holds the
// message for standard error.
Parse ParseArguments(const std::vector<std::string>& words, Arguments& arguments,
                     std::string& complaint);

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_ARGUMENTS_H
