// Where one conversion's picture goes. A regular file (or one reached through symbolic links) is
// replaced in one step, and only by a complete picture that is on the storage: the picture is
// written into a new file beside it, which is flushed, checked and renamed over it, and removed
// on any failure or interrupt. A pipe, a device or standard output is written once, at the end,
// and never read back.
#ifndef BWSHADE_TOOLS_ATOMIC_OUTPUT_H
#define BWSHADE_TOOLS_ATOMIC_OUTPUT_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bmp/byte_stream.h"
#include "tools/counting_sink.h"
#include "tools/pending_outputs.h"
#include "tools/platform.h"

namespace bmp2bw {

enum class OutputKind { kStandardOutput, kReplacedFile, kWrittenAsItIs };

// What an output name leads to; "-" names standard output.
struct OutputPlan {
  OutputKind kind = OutputKind::kReplacedFile;
  std::string target;  // the name after symbolic links
  FileFacts facts;     // of the target
  int error = 0;       // why the output cannot be written, 0 when it can
};

OutputPlan PlanOutput(const std::string& name);

class AtomicOutput {
 public:
  explicit AtomicOutput(const OutputPlan& plan) : plan(plan) {}
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // Makes the sink ready: creates the new file, or opens the pipe or device.
  bool Open();
  bwshade::ByteSink& Sink();
  // Puts the picture written to the sink in the output's place.
  bool Commit();
  // The system's errno of the failure of Open, Commit or a write.
  int Error() const { return error; }

 private:
  bool CreateBesideTarget();
  bool CommitReplacement();
  bool CommitInOnePiece();
  void Discard();

  OutputPlan plan;
  std::FILE* file = nullptr;
  std::string temporary;
  std::unique_ptr<PendingOutput> pending;
  std::unique_ptr<bwshade::FileSink> fileSink;
  std::unique_ptr<CountingSink> counted;
  std::vector<std::uint8_t> bytes;
  bwshade::MemorySink buffer{bytes};
  int error = 0;
};

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_ATOMIC_OUTPUT_H
