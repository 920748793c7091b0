#include "utilities/resample_bands.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace bwshade {
namespace {

// More threads than this would only wait for one another.
constexpr int kMostThreads = 64;

}  // namespace

void RunInBands(int rows, int threads, const std::function<void(int, int)>& work) {
  const int parts = std::max(1, std::min({threads, rows, kMostThreads}));
  const auto partStart = [&](int part) {
    return static_cast<int>(static_cast<long long>(rows) * part / parts);
  };
  std::vector<std::thread> workers;
  try {
    workers.reserve(static_cast<std::size_t>(parts - 1));
    for (int part = 1; part < parts; ++part) {
      workers.emplace_back(std::cref(work), partStart(part), partStart(part + 1));
    }
  } catch (const std::exception&) {
    // Fewer threads than asked: the work is the same, only slower.
  }
  work(partStart(0), partStart(1));
  for (int part = static_cast<int>(workers.size()) + 1; part < parts; ++part) {
    work(partStart(part), partStart(part + 1));
  }
  for (std::thread& worker : workers) worker.join();
}

}  // namespace bwshade
