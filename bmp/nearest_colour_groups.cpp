// The vector searches of groups that this machine runs.
#include "bmp/nearest_colour_groups.h"

#include <array>
#include <iterator>
#include <utility>

namespace bwshade {
namespace {

// Lists the searches this build has, which are filtered once by the processor's vector level and
// handed out as an array with a count; table order is kept, so PlainSearch must stay first.
const KernelForm<GroupSearch> kSearches[] = {
    {VectorLevel::kBaseline, PlainSearch},
#if defined(BWSHADE_X86_KERNELS)
    {VectorLevel::kBaseline, Sse2Search},
    {VectorLevel::kAvx2, Avx2Search},
#elif BWSHADE_GROUPS_NEON
    {VectorLevel::kBaseline, NeonSearch},
#endif
};

}  // namespace

const GroupSearch* GroupSearchesOfThisMachine(int& count) {
  static const auto runs = [] {
    std::array<GroupSearch, std::size(kSearches)> searches{};
    std::size_t held = 0;
    for (const KernelForm<GroupSearch>& form : kSearches) {
      if (form.needs <= ProcessorVectorLevel()) searches[held++] = form.run;
    }
    return std::make_pair(searches, static_cast<int>(held));
  }();
  count = runs.second;
  // Points into the static pair, so it stays valid after the call; slots from count on are null.
  return runs.first.data();
}

}  // namespace bwshade
