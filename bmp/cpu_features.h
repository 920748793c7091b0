// The one choice of vector code. x86-64 processors differ in what they run beyond SSE2 (SSSE3's
// byte shuffles, AVX2), so a kernel keeps a form for each, compiled with GCC's and Clang's target
// attributes, and the processor is asked once which it runs. Every kernel chooses the same way:
// a table of its forms by level, made at its first use (a function-local static, so thread-safe),
// indexed by KernelLevel() at each call.
#ifndef BWSHADE_BMP_CPU_FEATURES_H
#define BWSHADE_BMP_CPU_FEATURES_H

#include <array>
#include <cstddef>

// Where forms are chosen: x86-64 with GCC or Clang on ELF targets. Elsewhere every kernel runs its
// plain form (NEON, where it is there, is always there). Not on MinGW: its GCC does not align the
// stack to 32 bytes, and AVX spills of 32-byte vectors there fault.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#define BWSHADE_X86_KERNELS 1
#endif

namespace bwshade {

// What a kernel's form needs of the processor, in rising order.
enum class VectorLevel { kBaseline, kSsse3, kAvx2 };
constexpr std::size_t kVectorLevels = 3;

// The highest level this processor runs, asked once.
VectorLevel ProcessorVectorLevel();
// The level kernels run at: the processor's, or lower while capped.
VectorLevel KernelLevel();
// Caps the level every kernel runs at from the next call on (kAvx2: no cap), so that tests and
// benchmarks can hold each form against the plain one on one machine.
void CapKernelLevel(VectorLevel cap);

template <typename Function>
struct KernelForm {
  VectorLevel needs;
  Function run;
};

// For each level, the last of forms (given in rising order of need, the plain one first) that
// the level runs.
template <typename Function, std::size_t kCount>
std::array<Function, kVectorLevels> FormsByLevel(const KernelForm<Function> (&forms)[kCount]) {
  std::array<Function, kVectorLevels> byLevel{};
  for (std::size_t level = 0; level < kVectorLevels; ++level) {
    for (const KernelForm<Function>& form : forms) {
      if (static_cast<std::size_t>(form.needs) <= level) byLevel[level] = form.run;
    }
  }
  return byLevel;
}

// The form of a table from FormsByLevel that runs now.
template <typename Function>
Function FormNow(const std::array<Function, kVectorLevels>& byLevel) {
  return byLevel[static_cast<std::size_t>(KernelLevel())];
}

}  // namespace bwshade

#endif  // BWSHADE_BMP_CPU_FEATURES_H
