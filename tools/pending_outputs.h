// What an interrupt undoes before the process ends: temporary files that have a name, and files
// written in place (a regular file as standard output), cut back to the size they had. Every step
// that gives a file a name, renames it or writes in place runs under the lock an interrupt takes
// and never gives back, so that nothing new is named or written once it has come.
#ifndef BWSHADE_TOOLS_PENDING_OUTPUTS_H
#define BWSHADE_TOOLS_PENDING_OUTPUTS_H

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "tools/platform.h"

namespace bmp2bw {

// Held while a step names, renames or writes (and may register: the lock is recursive); after an
// interrupt it waits until the process ends.
std::unique_lock<std::recursive_mutex> HoldOffInterrupts();

// Registers a new file that replaces an output for removal of its temporary name (under
// HoldOffInterrupts) while the object lives.
class PendingFile {
 public:
  explicit PendingFile(const bwshade::AtomicPathSink& replacement);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

 private:
  std::uint64_t key;
};

// Registers a file written in place for cutting back to size while the object lives.
class PendingCutBack {
 public:
  PendingCutBack(std::FILE* stream, std::int64_t size);
  ~PendingCutBack();
  PendingCutBack(const PendingCutBack&) = delete;
  PendingCutBack& operator=(const PendingCutBack&) = delete;

 private:
  std::uint64_t key;
};

// Takes the lock for good and undoes every registered output; the process must end after it.
void UndoPendingOutputs();

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_PENDING_OUTPUTS_H
