// Unfinished outputs that an interrupt removes before the process ends.
#ifndef BWSHADE_TOOLS_PENDING_OUTPUTS_H
#define BWSHADE_TOOLS_PENDING_OUTPUTS_H

#include <string>

namespace bmp2bw {

// Keeps path registered for removal by an interrupt while the object lives.
class PendingOutput {
 public:
  explicit PendingOutput(const std::string& path);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // False when the path could not be registered (too long, or too many at once).
  bool Registered() const { return slot >= 0; }

 private:
  int slot = -1;
};

// Removes every registered file; uses only calls that are safe in a signal handler.
void RemovePendingOutputs();

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_PENDING_OUTPUTS_H
