// Where one conversion's picture goes. A regular file (or one reached through symbolic links) is
// replaced in one step, and only by a complete picture that is on the storage, through the
// library's atomic path sink (unnamed where the system allows it, so that not even a kill leaves
// it behind), dropped on any failure or interrupt. A regular file open as standard output (or as
// /dev/fd/N) with nothing after its position (opened to append, empty, or at its end) is written
// where it stands and cut back to the size it had on failure; one with bytes after its position
// (1<>file) gets the picture over them only once it is complete, the file cut after it. A pipe,
// a device or a terminal gets the picture in one go at the end; held pictures wait in memory and
// a scratch file.
#ifndef BWSHADE_TOOLS_ATOMIC_OUTPUT_H
#define BWSHADE_TOOLS_ATOMIC_OUTPUT_H

#include <cstdio>
#include <memory>
#include <string>

#include "bwshade/byte_sink.h"
#include "tools/held_bytes.h"
#include "tools/pending_outputs.h"
#include "tools/platform.h"

namespace bmp2bw {

enum class OutputKind { kDescriptor, kReplacedFile, kWrittenAsItIs };

// What an output name leads to; "-", /dev/stdout and the like name open descriptors.
struct OutputPlan {
  OutputKind kind = OutputKind::kReplacedFile;
  std::string target;   // the name after symbolic links
  FileFacts facts;      // of the target, or of the descriptor's file
  int descriptor = -1;  // for kDescriptor
  int error = 0;        // why the output cannot be written, 0 when it can
};

OutputPlan PlanOutput(const std::string& name);

class AtomicOutput {
 public:
  explicit AtomicOutput(const OutputPlan& plan) : plan(plan) {}
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // Makes the sink ready: creates the new file, or opens the descriptor, pipe or device.
  bool Open();
  bwshade::ByteSink& Sink();
  // Puts the picture written to the sink in the output's place.
  bool Commit();
  // The system's errno of the failure of Open, Commit or a write.
  int Error() const { return error; }

 private:
  bool WritesInPlace() const;
  bool CreateBesideTarget();
  bool OpenInPlace();
  bool OpenFileDescriptor();
  bool CommitOverwrite();
  bool CommitReplacement();
  bool CommitInPlace();
  bool CommitHeld();
  void Discard();

  OutputPlan plan;
  std::FILE* file = nullptr;
  std::unique_ptr<bwshade::AtomicPathSink> replacement;
  std::unique_ptr<PendingFile> pending;
  std::unique_ptr<PendingCutBack> cutBack;
  std::int64_t startSize = 0;
  std::int64_t overwriteFrom = -1;  // where a held picture goes over the file's bytes; -1: none
  std::unique_ptr<bwshade::FileSink> fileSink;
  std::unique_ptr<bwshade::ByteSink> guarded;
  HeldBytes held;
  int error = 0;
};

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_ATOMIC_OUTPUT_H
