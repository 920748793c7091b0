#include "tools/pending_outputs.h"

#include <map>

namespace bmp2bw {
namespace {

struct Pending {
  const bwshade::AtomicPathSink* replacement = nullptr;  // null: a stream to cut back
  std::FILE* stream = nullptr;
  std::int64_t size = 0;
};

// Never destroyed: an interrupt may come while the process exits.
std::recursive_mutex& Guard() {
  static std::recursive_mutex& guard = *new std::recursive_mutex;
  return guard;
}

std::map<std::uint64_t, Pending>& Registry() {
  static auto& registry = *new std::map<std::uint64_t, Pending>;
  return registry;
}

std::uint64_t Register(Pending pending) {
  static std::uint64_t next = 0;
  const std::lock_guard<std::recursive_mutex> lock(Guard());
  Registry().emplace(next, std::move(pending));
  return next++;
}

void Unregister(std::uint64_t key) {
  const std::lock_guard<std::recursive_mutex> lock(Guard());
  Registry().erase(key);
}

}  // namespace

std::unique_lock<std::recursive_mutex> HoldOffInterrupts() {
  return std::unique_lock<std::recursive_mutex>(Guard());
}

PendingFile::PendingFile(const bwshade::AtomicPathSink& replacement)
    : key(Register({&replacement, nullptr, 0})) {}

PendingFile::~PendingFile() { Unregister(key); }

PendingCutBack::PendingCutBack(std::FILE* stream, std::int64_t size)
    : key(Register({nullptr, stream, size})) {}

PendingCutBack::~PendingCutBack() { Unregister(key); }

void UndoPendingOutputs() {
  Guard().lock();  // and kept: the process ends before anything else may name or write
  for (const auto& [key, pending] : Registry()) {
    int error = 0;
    if (pending.replacement == nullptr) {
      CutBack(pending.stream, pending.size, error);
    } else {
      pending.replacement->RemoveTemporaryName();
    }
  }
}

}  // namespace bmp2bw
