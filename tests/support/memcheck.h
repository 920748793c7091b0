// Whether the test program runs under Valgrind's memcheck, which takes address space and memory
// of its own: checks of a process's memory mean nothing there.
#ifndef BWSHADE_TESTS_SUPPORT_MEMCHECK_H
#define BWSHADE_TESTS_SUPPORT_MEMCHECK_H

#include <cstdlib>
#include <cstring>

namespace bwshade::test {

inline bool UnderMemcheck() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_SUPPORT_MEMCHECK_H
