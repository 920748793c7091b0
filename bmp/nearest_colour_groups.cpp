// The vector searches of groups that this machine runs.
#include "bmp/nearest_colour_groups.h"

namespace bwshade {

#if BWSHADE_GROUPS_X86
bool ThisMachineHasAvx2() {
  // The initialiser runs once, even when several threads call first together; later calls read the
  // stored answer.
  static const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return hasAvx2;
}

namespace {
const GroupSearch kWithAvx2[] = {PlainSearch, Sse2Search, Avx2Search};
// Leaves out Avx2Search, whose instructions would fault on a processor without AVX2.
const GroupSearch kWithoutAvx2[] = {PlainSearch, Sse2Search};
}  // namespace

const GroupSearch* GroupSearchesOfThisMachine(int& count) {
  // These are the lengths of the two arrays above, so adding a search there means changing its
  // number here.
  count = ThisMachineHasAvx2() ? 3 : 2;
  return ThisMachineHasAvx2() ? kWithAvx2 : kWithoutAvx2;
}
#else
namespace {
#if BWSHADE_GROUPS_NEON
const GroupSearch kSearches[] = {PlainSearch, NeonSearch};
#else
const GroupSearch kSearches[] = {PlainSearch};
#endif
}  // namespace

const GroupSearch* GroupSearchesOfThisMachine(int& count) {
  // Counted from the array: 2 with NEON, otherwise 1.
  count = static_cast<int>(sizeof kSearches / sizeof kSearches[0]);
  return kSearches;
}
#endif

}  // namespace bwshade
