#include "tools/pending_outputs.h"

#include <atomic>
#include <cstring>

#include "tools/platform.h"
#include "tools/tool_limits.h"

namespace bmp2bw {
namespace {

enum SlotState { kFree, kFilling, kLive };

// Fixed storage: a signal handler may neither allocate nor follow memory another thread frees.
struct Slot {
  std::atomic<int> state{kFree};
  char path[kLongestPath + 1];
};

Slot slots[kMostJobs];

}  // namespace

PendingOutput::PendingOutput(const std::string& path) {
  if (path.size() > kLongestPath) return;
  for (int i = 0; i < kMostJobs; ++i) {
    int expected = kFree;
    if (slots[i].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
      slots[i].state.store(kLive, std::memory_order_release);
      slot = i;
      return;
    }
  }
}

PendingOutput::~PendingOutput() {
  if (slot >= 0) slots[slot].state.store(kFree, std::memory_order_release);
}

void RemovePendingOutputs() {
  for (Slot& s : slots) {
    if (s.state.load(std::memory_order_acquire) == kLive) RemoveFileNow(s.path);
  }
}

}  // namespace bmp2bw
