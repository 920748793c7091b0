// bmp2bw: converts BMP pictures into black-and-white shade pictures through the library's
// streaming codec, one file or a batch on every core, and never leaves a wrong or partial output.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

#include "tools/arguments.h"
#include "tools/batch.h"
#include "tools/conversion.h"
#include "tools/messages.h"
#include "tools/path_names.h"
#include "tools/pending_outputs.h"
#include "tools/platform.h"
#include "tools/progress.h"
#include "tools/tool_limits.h"

namespace bmp2bw {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The batch whose last line an interrupt writes; null outside a batch.
std::atomic<Progress*> runningBatch{nullptr};

void StopOnInterrupt() {
  UndoPendingOutputs();
  if (Progress* progress = runningBatch.load()) progress->Interrupted(ConvertedSoFar());
}

int DefaultJobs() { return std::min(UsableProcessors(), kMostJobs); }

// The directory must be there before any job runs, or every job would fail alike.
bool CheckOutputDirectory(const std::string& directory) {
  const FileFacts facts = FactsOfPath(directory);
  if (facts.kind == FileKind::kDirectory) return true;
  if (facts.kind == FileKind::kMissing) {
    const int error = facts.error != 0 ? facts.error : ENOENT;
    std::fputs(Format(Message::kOutputDirectoryMissing, {directory, SystemReason(error)}).c_str(),
               stderr);
  } else {
    std::fputs(Format(Message::kOutputDirectoryIsFile, {directory}).c_str(), stderr);
  }
  return false;
}

std::vector<Job> BatchJobs(const Arguments& arguments) {
  std::vector<Job> jobs;
  std::set<std::string> outputNames;
  for (const std::string& input : arguments.files) {
    Job job{input, JoinPath(arguments.outputDirectory, BaseName(input)), ""};
    if (input == "-") {
      job.refusal = Format(Message::kStandardInputInBatch);
    } else if (!outputNames.insert(BaseName(input)).second) {
      // Two inputs of one name from different folders would overwrite each other's output.
      job.refusal = Format(Message::kSameFileName, {input});
    }
    jobs.push_back(job);
  }
  return jobs;
}

std::map<FileIdentity, std::string> InputIdentities(const std::vector<std::string>& inputs) {
  std::map<FileIdentity, std::string> identities;
  for (const std::string& input : inputs) {
    if (input == "-") continue;  // refused in a batch, and no name of a file
    const FileFacts facts = FactsOfPath(input);
    if (facts.kind != FileKind::kMissing) identities.emplace(facts.identity, input);
  }
  return identities;
}

int RunBatchCommand(const Arguments& arguments, ConversionOptions& options) {
  if (!CheckOutputDirectory(arguments.outputDirectory)) return kExitFailure;
  const std::vector<Job> jobs = BatchJobs(arguments);
  const std::map<FileIdentity, std::string> inputs = InputIdentities(arguments.files);
  options.protectedInputs = &inputs;
  options.allowInPlace = arguments.inPlace;
  Progress progress(stderr, !arguments.quiet && IsTerminal(stderr), jobs.size(),
                    arguments.skipExisting);
  const int workers = arguments.jobs != 0 ? arguments.jobs : DefaultJobs();
  runningBatch = &progress;
  const BatchCounts counts = RunBatch(jobs, workers, options, progress);
  // Under the interrupt's lock: one that comes now finds either the batch's progress or none,
  // and never one that is gone.
  const auto lock = HoldOffInterrupts();
  progress.Finish(counts);
  runningBatch = nullptr;
  return counts.failed == 0 ? 0 : kExitFailure;
}

// Help and version go to standard output, which may be closed, full or a broken pipe.
int Show(const std::string& text, const char* what) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int error = errno != 0 ? errno : EIO;
  std::fputs(Format(Message::kCannotShow, {what, SystemReason(error)}).c_str(), stderr);
  return kExitFailure;
}

// A terminal can neither hold a picture nor type one: refused as a mistake of the command line,
// whatever name the terminal is given.
Parse CheckTerminals(const Arguments& arguments, std::string& complaint) {
  if (arguments.batch) return Parse::kRun;
  if (arguments.files[0] == "-" && IsTerminal(stdin)) {
    complaint = Format(Message::kInputIsTerminal);
    return Parse::kError;
  }
  const std::string& output = arguments.files[1];
  const int descriptor = DescriptorOfName(output);
  if (descriptor >= 0 ? DescriptorIsTerminal(descriptor) : NamesTerminal(output)) {
    complaint = descriptor == 1 ? Format(Message::kOutputIsTerminal)
                                : Format(Message::kOutputNamesTerminal, {output});
    return Parse::kError;
  }
  return Parse::kRun;
}

// What a closed descriptor is called in a message.
std::string DescriptorName(int descriptor) {
  if (descriptor == 1) return "standard output";
  if (descriptor == 2) return "standard error";
  return "descriptor " + std::to_string(descriptor);
}

// The message for an output descriptor that is not open (as after >&-); empty when it is open.
// Checked before any file is opened, which would take the closed descriptor's number.
std::string ClosedOutput(const Arguments& arguments) {
  if (arguments.batch) return "";
  const int descriptor = DescriptorOfName(arguments.files[1]);
  if (descriptor < 0 || FactsOfDescriptor(descriptor).error != EBADF) return "";
  return Format(Message::kOutputClosed, {arguments.files[1], DescriptorName(descriptor)});
}

// True when standard error is the output's own file (/dev/stderr, or standard output and
// standard error sent to one place): a message there would land inside the picture.
bool ErrorsGoIntoOutput(const Arguments& arguments) {
  if (arguments.batch) return false;
  const std::string& output = arguments.files[1];
  const int descriptor = DescriptorOfName(output);
  const FileFacts facts = descriptor >= 0 ? FactsOfDescriptor(descriptor) : FactsOfPath(output);
  if (descriptor < 0 && facts.kind != FileKind::kOther) return false;
  const FileFacts errors = FactsOfDescriptor(2);
  return facts.kind != FileKind::kMissing && errors.kind != FileKind::kMissing &&
         facts.identity == errors.identity;
}

Parse ReadCommandLine(int argc, char** argv, Arguments& arguments, std::string& complaint) {
  const Parse parse = ParseArguments(ArgumentWords(argc, argv), arguments, complaint);
  return parse == Parse::kRun ? CheckTerminals(arguments, complaint) : parse;
}

int Run(int argc, char** argv) {
  Arguments arguments;
  std::string complaint;
  switch (ReadCommandLine(argc, argv, arguments, complaint)) {
    case Parse::kHelp:
      return Show(Format(Message::kUsage), "help");
    case Parse::kVersion:
      return Show(Format(Message::kVersion, {BWSHADE_VERSION}), "version");
    case Parse::kError:
      std::fputs((complaint + Format(Message::kTryHelp)).c_str(), stderr);
      return kExitUsage;
    case Parse::kRun:
      break;
  }
  const std::string closed = ClosedOutput(arguments);
  if (!closed.empty()) {
    std::fputs(closed.c_str(), stderr);
    return kExitFailure;
  }
  KeepStandardDescriptorsTaken();
  const bool silent = ErrorsGoIntoOutput(arguments);
  int error = 0;
  if (!WatchInterrupts(StopOnInterrupt, error)) {
    if (!silent) {
      std::fputs(Format(Message::kCannotWatchInterrupts, {SystemReason(error)}).c_str(), stderr);
    }
    return kExitFailure;
  }
  KeepBuffersForReuse();
  ConversionOptions options;
  options.keepPartial = arguments.keepPartial;
  options.skipExisting = arguments.skipExisting;
  options.maxPixels = arguments.maxPixels;
  options.form = arguments.form;
  if (arguments.batch) return RunBatchCommand(arguments, options);
  const JobResult result = Convert({arguments.files[0], arguments.files[1], ""}, options);
  // Not after an interrupt: the process ends killed by it, with nothing said.
  const auto lock = HoldOffInterrupts();
  if (!silent) std::fputs(result.messages.c_str(), stderr);
  return result.outcome == JobOutcome::kFailed ? kExitFailure : 0;
}

}  // namespace
}  // namespace bmp2bw

int main(int argc, char** argv) { return bmp2bw::Run(argc, argv); }
