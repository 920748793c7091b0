#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/targets.txt) with Clang's libFuzzer (and ASan + UBSan), fuzzes
# them side by side for a bounded time from each one's committed corpus, the seeds, the BMP Suite
# and the regression corpus, then replays the regression corpus. FUZZ_SECONDS sets the time they
# run (default 60 for each target: the time they took one after another); FUZZ_JOBS the workers
# shared among them (default: one a processor). An input that fails is kept in
# build-fuzz/artifacts/; add it to fuzz/regressions/ together with the fix. After long runs, fold
# what they found into fuzz/corpus/<target>/ with the target's -merge=1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
mapfile -t targets < <(awk '!/^#/ && NF { print $1 }' fuzz/targets.txt)
seconds=${FUZZ_SECONDS:-$((60 * ${#targets[@]}))}
workers=${FUZZ_JOBS:-$(nproc)}
jobs=$((workers / ${#targets[@]} > 0 ? workers / ${#targets[@]} : 1))
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBWSHADE_BUILD_FUZZERS=ON -DBWSHADE_SANITIZE=address,undefined \
  -DBWSHADE_BUILD_TESTS=OFF -DBWSHADE_BUILD_TOOLS=OFF -DBWSHADE_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j"$workers"
mkdir -p "$build/artifacts"
pids=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # Each target runs several workers sharing its corpus.
  "$build/fuzz/$target" "$corpus" "fuzz/corpus/$target" fuzz/seeds tests/data/bmpsuite \
    tests/data/variants fuzz/regressions -dict=fuzz/bmp.dict \
    -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=3072 \
    -fork="$jobs" -ignore_crashes=0 -artifact_prefix="$build/artifacts/$target-" \
    >"$build/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$build/$target.log"
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -E 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)"
  else
    tail -n 80 "$log"
    echo "$target failed; the input is in $build/artifacts/" >&2
    failed=1
  fi
done
((failed == 0)) || exit 1
for target in "${targets[@]}"; do
  "$build/fuzz/$target" -runs=0 fuzz/regressions 2>&1 | tail -n 1
done
