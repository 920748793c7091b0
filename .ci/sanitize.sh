#!/usr/bin/env bash
# Builds the library and every test with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, and runs the whole test suite (the fuzz corpus replays included). Any report
# aborts its test. The one test left out builds an outside project and foreign hosts (Python)
# against the installed package, which cannot load an instrumented library; it checks packaging,
# and the code it runs is run here by the other tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-sanitize
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBWSHADE_SANITIZE=address,undefined -DBWSHADE_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -E '^installed_package_'
