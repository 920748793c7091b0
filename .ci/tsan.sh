#!/usr/bin/env bash
# Builds the test program and bmp2bw with clang and ThreadSanitizer and runs the tests that use
# the library from several threads at once (threads copying one shared image among them), and
# bmp2bw's tests, whose batches run on several threads: any data race they reach fails the job.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-tsan
# Warnings are the test build's and the fuzz build's to judge; this job looks for races.
CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBWSHADE_SANITIZE=thread -DBWSHADE_WARNINGS_AS_ERRORS=OFF -DBWSHADE_BUILD_TOOLS=ON
cmake --build "$build" -j"$(nproc)" --target bwshade_tests bmp2bw
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
"$build/tests/bwshade_tests" --gtest_filter='*Thread*:Bmp2bw*:*/Bmp2bw*:RescaleEquivalence*'
