// A small seeded generator, so that a test's "random" cases are the same on every run and target.
#ifndef BWSHADE_TESTS_SUPPORT_TEST_RANDOM_H
#define BWSHADE_TESTS_SUPPORT_TEST_RANDOM_H

#include <cstdint>

namespace bwshade::test {

class Random {
 public:
  explicit Random(std::uint32_t seed) : state(seed) {}
  // A value from 0 to limit - 1.
  int Below(int limit) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(limit));
  }

 private:
  std::uint32_t state;
};

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_SUPPORT_TEST_RANDOM_H
