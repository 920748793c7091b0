// One conversion of an input picture into an output, with every check that keeps it honest:
// the input is opened once, read through the codec, and its output is written only when the
// whole picture was read (or a cut-short one is asked for).
#ifndef BWSHADE_TOOLS_CONVERSION_H
#define BWSHADE_TOOLS_CONVERSION_H

#include <cstdint>
#include <map>
#include <string>

#include "tools/output_form.h"
#include "tools/platform.h"

namespace bmp2bw {

struct ConversionOptions {
  bool keepPartial = false;    // a cut-short picture is converted, not refused
  bool skipExisting = false;   // an output that is a complete picture already is left alone
  std::int64_t maxPixels = 0;  // larger pictures are refused; 0: the library's limit
  // With -o: the inputs by identity, which no output may replace but, with allowInPlace, its own.
  const std::map<FileIdentity, std::string>* protectedInputs = nullptr;
  bool allowInPlace = false;
  OutputForm form;  // the picture written
};

struct Job {
  std::string input;    // "-": standard input
  std::string output;   // "-": standard output
  std::string refusal;  // when not empty, the job fails with this message before anything else
};

enum class JobOutcome { kConverted, kSkipped, kFailed };

struct JobResult {
  JobOutcome outcome = JobOutcome::kFailed;
  std::string messages;  // whole lines for standard error
};

JobResult Convert(const Job& job, const ConversionOptions& options);

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_CONVERSION_H
