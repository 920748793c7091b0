#include "bmp/cpu_features.h"

#include <algorithm>
#include <atomic>

namespace bwshade {
namespace {

VectorLevel AskProcessor() {
#if defined(BWSHADE_X86_KERNELS)
  // A kernel may first run from a static initialiser, before the runtime has read the features.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return VectorLevel::kAvx2;
  if (__builtin_cpu_supports("ssse3")) return VectorLevel::kSsse3;
#endif
  return VectorLevel::kBaseline;
}

std::atomic<VectorLevel> cap{VectorLevel::kAvx2};

}  // namespace

VectorLevel ProcessorVectorLevel() {
  static const VectorLevel level = AskProcessor();
  return level;
}

VectorLevel KernelLevel() {
  return std::min(ProcessorVectorLevel(), cap.load(std::memory_order_relaxed));
}

void CapKernelLevel(VectorLevel level) { cap.store(level, std::memory_order_relaxed); }

}  // namespace bwshade
